import { describe, expect, it } from 'vitest';
import { daysBetween, termDate, termOf } from './paymentTerms';

describe('payment terms', () => {
  it.each([
    ['2025-03-28', '1week', '2025-04-04'],
    ['2025-12-28', '1week', '2026-01-04'],
    ['2025-02-20', '2weeks', '2025-03-06'],
    ['2025-01-31', '1month', '2025-03-03'],
    ['2024-01-31', '1month', '2024-03-02'],
    ['2025-03-31', '1month', '2025-05-01'],
    ['2025-12-15', '1month', '2026-01-15'],
    ['2025-01-15', '1month', '2025-02-15'],
  ] as const)('%s plus %s is %s', (date, term, due) => {
    expect(termDate(date, term)).toBe(due);
  });

  it.each([
    ['2025-03-01', '2025-03-08', '1week'],
    ['2025-03-01', '2025-03-15', '2weeks'],
    ['2025-03-01', '2025-04-01', '1month'],
    ['2025-03-01', '2025-03-31', 'custom'],
    ['2025-03-01', '2025-03-01', 'custom'],
  ] as const)('an invoice of %s due %s opens with %s', (date, due, term) => {
    expect(termOf(date, due)).toBe(term);
  });

  it.each([
    ['2025-03-01', '2025-03-31', 30],
    ['2025-03-29', '2025-04-05', 7],
    ['2025-10-20', '2025-11-03', 14],
    ['2025-03-10', '2025-03-01', -9],
  ])('from %s to %s is %d days, across clock changes too', (from, to, days) => {
    expect(daysBetween(from, to)).toBe(days);
  });
});
