import type { CreditNote, Invoice } from '../../lib/types';

// The relation detail's money figures, in integer cents.

/**
 * The calendar year of a "YYYY-MM-DD" text. A document belongs to the year
 * written on it, whatever the clock's time zone; comparing it as an instant
 * against local midnight would move 1 January to last year west of UTC.
 */
function yearOf(date: string): number | null {
  const m = /^(\d{4})-/.exec(date);
  return m ? Number(m[1]) : null;
}

/** Drafts and cancelled invoices are not invoiced. */
export const isInvoiced = (invoice: Invoice) => invoice.status !== 'draft' && invoice.status !== 'cancelled';
export const isOpen = (invoice: Invoice) => invoice.status === 'sent' || invoice.status === 'overdue';

export interface RelationFigures {
  thisYear: number;
  lastYear: number;
  openCount: number;
  outstanding: number;
}

/** This year counts from 1 January of `year` on, later years included; last year is `year` - 1. */
export function relationFigures(invoices: readonly Invoice[], creditNotes: readonly CreditNote[], year: number): RelationFigures {
  const sent = creditNotes.filter((c) => c.status === 'sent');
  const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
  const invoicedIn = (inPeriod: (y: number) => boolean) =>
    sum(invoices.filter((i) => isInvoiced(i) && inPeriod(yearOf(i.invoice_date) ?? Number.NaN)).map((i) => i.total)) -
    sum(sent.filter((c) => inPeriod(yearOf(c.credit_note_date) ?? Number.NaN)).map((c) => c.total));

  const open = invoices.filter(isOpen);
  const outstanding = sum(
    open.map((i) => Math.max(0, i.total - sum(sent.filter((c) => c.original_invoice_id === i.id).map((c) => c.total)))),
  );
  return {
    thisYear: invoicedIn((y) => y >= year),
    lastYear: invoicedIn((y) => y === year - 1),
    openCount: open.length,
    outstanding,
  };
}

export type YearTrend =
  | { kind: 'growth'; percent: number }
  | { kind: 'new' }
  | { kind: 'no_data' }
  | { kind: 'none' };

/** The line under this year's amount. */
export function yearTrend(thisYear: number, lastYear: number): YearTrend {
  if (lastYear > 0) return { kind: 'growth', percent: ((thisYear - lastYear) / lastYear) * 100 };
  if (lastYear === 0 && thisYear > 0) return { kind: 'new' };
  if (lastYear === 0 && thisYear === 0) return { kind: 'no_data' };
  return { kind: 'none' };
}

/** "25.0% meer dan vorig jaar": one decimal with a point, whatever the company's number format. */
export function growthText(percent: number): string {
  return `${Math.abs(percent).toFixed(1)}% ${percent >= 0 ? 'meer' : 'minder'} dan vorig jaar`;
}

/** Newest invoice date first; equal dates keep the order they came in. */
export function latestInvoices(invoices: readonly Invoice[], count = 5): Invoice[] {
  return [...invoices]
    .sort((a, b) => (a.invoice_date < b.invoice_date ? 1 : a.invoice_date > b.invoice_date ? -1 : 0))
    .slice(0, count);
}
