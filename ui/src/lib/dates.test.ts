import { describe, expect, it } from 'vitest';
import { addDays, todayIso } from './dates';

describe('dates', () => {
  it('today is the local calendar date', () => {
    expect(todayIso(new Date(2024, 11, 31, 23, 59))).toBe('2024-12-31');
    expect(todayIso(new Date(2025, 0, 1, 0, 5))).toBe('2025-01-01');
  });

  it.each([
    ['2024-01-31', 1, '2024-02-01'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2023-02-28', 1, '2023-03-01'],
    ['2024-12-25', 30, '2025-01-24'],
    ['2024-03-31', -31, '2024-02-29'],
  ])('%s plus %d days is %s', (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
  });
});
