import { lineTotalCents, unitPriceCents } from '../../lib/money';
import { storedFields, type EditorLine } from '../../lib/lines';
import type { Invoice, InvoiceLine } from '../../lib/types';

// What the invoice and credit-note editors add to the shared line editor.

/** What an existing invoice without stored lines shows: one line carrying its totals. */
export function placeholderLine(invoice: Pick<Invoice, 'subtotal' | 'vat_total'>): EditorLine {
  const { subtotal, vat_total } = invoice;
  const vatRate = vat_total > 0 && subtotal > 0 ? Math.round((vat_total / subtotal) * 100) : 21;
  return { id: null, description: 'Werkzaamheden', quantity: 1, unitPrice: subtotal / 100, vatRate };
}

/** The lines handed to a new credit note: every line shown, in cents. */
export function creditNoteSource(lines: readonly EditorLine[], invoiceId: string): InvoiceLine[] {
  return lines.map((l) => ({ id: l.id ?? '', invoice_id: invoiceId, ...storedFields(l) }));
}

/**
 * What the native side refuses in the kept lines of a credit note beyond the
 * shared bounds, asked before its date and notes are written: a price that
 * rounds to 0 cents, and a line that comes to € 0,00. The same rules and texts as
 * validate_credit_note_lines in src/commands/credit_notes/credit_notes.cpp.
 */
export function creditLineRefusal(kept: readonly EditorLine[]): string | null {
  for (const line of kept) {
    if (unitPriceCents(line.unitPrice) <= 0) return 'Elke regel moet een prijs groter dan 0 hebben.';
    if (lineTotalCents(line) <= 0) return `De regel "${line.description.trim()}" komt uit op € 0,00. Verhoog het aantal of de prijs.`;
  }
  return null;
}
