import { addDays, calendarDate, dateParts, dayNumber } from '../../lib/dates';

// The invoice editor's payment terms, on calendar dates ("YYYY-MM-DD").

export type PaymentTerm = '1week' | '2weeks' | '1month' | 'custom';

export const PAYMENT_TERMS: readonly { value: PaymentTerm; label: string }[] = [
  { value: '1week', label: '1 week' },
  { value: '2weeks', label: '2 weken' },
  { value: '1month', label: '1 maand' },
  { value: 'custom', label: 'Aangepast' },
];

/**
 * The due date a term gives. "1 maand" is the same day number in the next
 * month; days past the end of a shorter month carry over (31 January gives
 * 3 March). "custom" has no term date of its own.
 */
export function termDate(date: string, term: Exclude<PaymentTerm, 'custom'>): string {
  if (term === '1week') return addDays(date, 7);
  if (term === '2weeks') return addDays(date, 14);
  const [y, m, d] = dateParts(date);
  return calendarDate(y, m + 1, d);
}

/** The term an existing invoice opens with: the first whose term date is its due date. */
export function termOf(invoiceDate: string, dueDate: string): PaymentTerm {
  for (const term of ['1week', '2weeks', '1month'] as const) if (termDate(invoiceDate, term) === dueDate) return term;
  return 'custom';
}

/** Whole days from one date to another. */
export function daysBetween(from: string, to: string): number {
  return dayNumber(to) - dayNumber(from);
}
