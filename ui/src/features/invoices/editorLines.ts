import { formatNumber, type FormatSettings } from '../../lib/format';
import { lineTotalCents, unitPriceCents, type MoneyLine } from '../../lib/money';
import type { Invoice, InvoiceLine } from '../../lib/types';

// The lines of the invoice and credit-note editors: unit prices in euros at
// the precision typed, converted to cents only when sent.

export interface EditorLine extends MoneyLine {
  /** Only for lines read from the database. */
  id?: string | null;
  description: string;
}

export function newLine(): EditorLine {
  return { description: '', quantity: 1, unitPrice: 0, vatRate: 21 };
}

/** A stored line (cents) as the editor holds it. */
export function fromStored(line: { id?: string | null; description: string; quantity: number; unit_price: number; vat_rate: number }): EditorLine {
  return { id: line.id ?? null, description: line.description, quantity: line.quantity, unitPrice: line.unit_price / 100, vatRate: line.vat_rate };
}

/** What an existing invoice without stored lines shows: one line carrying its totals. */
export function placeholderLine(invoice: Pick<Invoice, 'subtotal' | 'vat_total'>): EditorLine {
  const { subtotal, vat_total } = invoice;
  const vatRate = vat_total > 0 && subtotal > 0 ? Math.round((vat_total / subtotal) * 100) : 21;
  return { id: null, description: 'Werkzaamheden', quantity: 1, unitPrice: subtotal / 100, vatRate };
}

/** The lines a save keeps: a description, a quantity and a price; the others are dropped silently. */
export function keptLines(lines: readonly EditorLine[]): EditorLine[] {
  return lines.filter((l) => l.description.trim() !== '' && l.quantity > 0 && l.unitPrice > 0);
}

/** The money fields of a line as sent to the native side. */
export function storedFields(line: EditorLine) {
  return {
    description: line.description,
    quantity: line.quantity,
    unit_price: unitPriceCents(line.unitPrice),
    vat_rate: line.vatRate,
    total: lineTotalCents(line),
  };
}

/** The lines handed to a new credit note: every line shown, in cents. */
export function creditNoteSource(lines: readonly EditorLine[], invoiceId: string): InvoiceLine[] {
  return lines.map((l) => ({ id: l.id ?? '', invoice_id: invoiceId, ...storedFields(l) }));
}

export function linesEqual(a: readonly EditorLine[], b: readonly EditorLine[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (l, i) =>
        (l.id ?? null) === (b[i].id ?? null) &&
        l.description === b[i].description &&
        l.quantity === b[i].quantity &&
        l.unitPrice === b[i].unitPrice &&
        l.vatRate === b[i].vatRate,
    )
  );
}

/** "21%" when every line has that rate, else "Gemengd". */
export function vatRateLabel(lines: readonly EditorLine[]): string {
  const rates = new Set(lines.map((l) => l.vatRate));
  return rates.size > 1 ? 'Gemengd' : `${lines[0]?.vatRate ?? 21}%`;
}

/** What a quantity or price field shows while not typed in: empty for 0 (its placeholder is "0"). */
export function fieldText(value: number, settings: FormatSettings | null): string {
  return value === 0 ? '' : formatNumber(value, 2, settings);
}
