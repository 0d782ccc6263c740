import { formatCurrency } from '../../lib/format';
import type { CreditNote } from '../../lib/types';

// How much of an invoice may still be credited. Draft credit notes count, as
// they do in the native check (ensure_credit_within_invoice_total in
// src/commands/credit_notes/credit_notes.cpp).

/** The sum of the invoice's other credit notes, drafts included. */
export function alreadyCredited(creditNotes: readonly CreditNote[], invoiceId: string, currentId: string | null): number {
  return creditNotes
    .filter((c) => c.original_invoice_id === invoiceId && c.id !== currentId)
    .reduce((sum, c) => sum + c.total, 0);
}

export function remainingCredit(invoiceTotal: number, credited: number): number {
  return Math.max(0, invoiceTotal - credited);
}

/** The refusal of a save over the limit; the banner adds advice to it. */
export function overLimitText(total: number, invoiceNumber: string, remaining: number): string {
  return `Het totaal van deze creditnota (${formatCurrency(total)}) is hoger dan wat er nog te crediteren valt op factuur ${invoiceNumber} (${formatCurrency(remaining)}).`;
}

export function overLimitWarning(total: number, invoiceNumber: string, remaining: number): string {
  return `${overLimitText(total, invoiceNumber, remaining)} Verlaag het aantal of de prijs op de regels hieronder.`;
}
