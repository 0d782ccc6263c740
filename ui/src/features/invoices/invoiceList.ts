import { formatCurrency } from '../../lib/format';
import { compareByCode, directionAfterClick, sortedCopy, type SortDirection } from '../../lib/listSort';
import type { CreditNote, Invoice, InvoiceStatusValue } from '../../lib/types';

// The rules of the invoices list: search, filter, sort, counts and credit badges.

export type StatusFilter = 'all' | 'draft' | 'sent' | 'paid' | 'overdue';
export type SortKey = 'invoice_number' | 'invoice_date' | 'due_date' | 'total' | 'status';
export interface Sort {
  key: SortKey;
  direction: SortDirection;
}

export const INITIAL_SORT: Sort = { key: 'invoice_date', direction: 'desc' };

const STATUS_RANK: Record<InvoiceStatusValue, number> = { draft: 1, sent: 2, overdue: 3, paid: 4, cancelled: 5 };

export function statusRank(status: string): number {
  return Object.hasOwn(STATUS_RANK, status) ? STATUS_RANK[status as InvoiceStatusValue] : 999;
}

/** Only the invoice number is searched; the text is neither trimmed nor otherwise cleaned. */
export function invoicePasses(invoice: Invoice, search: string, filter: StatusFilter): boolean {
  return (
    (invoice.invoice_number ?? '').toLowerCase().includes(search.toLowerCase()) &&
    (filter === 'all' || invoice.status === filter)
  );
}

/** Midnight UTC of a "YYYY-MM-DD" date; NaN when it does not read. */
function dateValue(date: string | null | undefined): number {
  return /^\d{4}-\d{2}-\d{2}$/.test(date ?? '') ? Date.parse(`${date}T00:00:00Z`) : Number.NaN;
}

function compare(a: Invoice, b: Invoice, key: SortKey): number {
  switch (key) {
    case 'invoice_date':
    case 'due_date': {
      const x = dateValue(a[key]);
      const y = dateValue(b[key]);
      return Number.isNaN(x) || Number.isNaN(y) ? 0 : x - y;
    }
    case 'total':
      return (a.total ?? 0) - (b.total ?? 0);
    case 'status':
      return statusRank(a.status) - statusRank(b.status);
    case 'invoice_number':
      return compareByCode((a.invoice_number ?? '').toLowerCase(), (b.invoice_number ?? '').toLowerCase());
  }
}

/** A stable sort: equal keys keep the order the command answered. */
export function sortInvoices(invoices: readonly Invoice[], sort: Sort): Invoice[] {
  return sortedCopy(invoices, sort.direction, (a, b) => compare(a, b, sort.key));
}

/** The same column reverses the direction; another column sorts ascending. */
export function nextSort(current: Sort, key: SortKey): Sort {
  return { key, direction: directionAfterClick(current.key === key, current.direction) };
}

export interface InvoiceCounts {
  total: number;
  draft: number;
  sent: number;
  paid: number;
  overdue: number;
}

export function invoiceCounts(invoices: readonly Invoice[]): InvoiceCounts {
  const count = (status: InvoiceStatusValue) => invoices.filter((i) => i.status === status).length;
  return { total: invoices.length, draft: count('draft'), sent: count('sent'), paid: count('paid'), overdue: count('overdue') };
}

/** Per invoice id the sum of its sent credit notes; drafts do not count here. */
export function creditedAmounts(creditNotes: readonly CreditNote[]): Map<string, number> {
  const sums = new Map<string, number>();
  for (const c of creditNotes)
    if (c.status === 'sent') sums.set(c.original_invoice_id, (sums.get(c.original_invoice_id) ?? 0) + c.total);
  return sums;
}

/** The badge next to an invoice's status: none while nothing sent was credited. */
export function creditBadge(credited: number, invoiceTotal: number): { label: string; partial: boolean } | null {
  if (credited <= 0) return null;
  if (credited >= invoiceTotal) return { label: 'Gecrediteerd', partial: false };
  return { label: `Deels gecrediteerd (${formatCurrency(credited)})`, partial: true };
}

/**
 * Credit notes whose number, relation name or credited invoice's number holds
 * the trimmed search text, newest date first (a stable sort).
 */
export function creditNotesShown(
  creditNotes: readonly CreditNote[],
  search: string,
  relationName: (c: CreditNote) => string | undefined,
  invoiceNumber: (c: CreditNote) => string | undefined,
): CreditNote[] {
  const text = search.trim().toLowerCase();
  const passing = text
    ? creditNotes.filter((c) =>
        [c.credit_note_number, relationName(c), invoiceNumber(c)].some((v) => (v ?? '').toLowerCase().includes(text)),
      )
    : [...creditNotes];
  return passing.sort((a, b) => (a.credit_note_date < b.credit_note_date ? 1 : a.credit_note_date > b.credit_note_date ? -1 : 0));
}
