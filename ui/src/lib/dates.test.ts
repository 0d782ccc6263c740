import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { addDays, instantOf, localDayOf, todayIso } from './dates';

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

describe('stored time stamps', () => {
  it.each([
    ['2026-03-01T10:00:00Z', Date.UTC(2026, 2, 1, 10)],
    ['2026-03-01T10:00:00+01:00', Date.UTC(2026, 2, 1, 9)],
    ['2026-03-01 10:00:00', Date.UTC(2026, 2, 1, 10)],
    ['2026-03-01', Date.UTC(2026, 2, 1)],
  ])('reads %s as the moment it denotes', (text, expected) => {
    expect(instantOf(text)).toBe(expected);
  });

  describe('in Amsterdam', () => {
    beforeAll(() => {
      vi.stubEnv('TZ', 'Europe/Amsterdam');
    });
    afterAll(() => {
      vi.unstubAllEnvs();
    });
    it.each([
      // Made at 00:30 local time: the stamp's own date is the day before.
      ['2026-03-31 22:30:00', '2026-04-01'],
      ['2026-03-31T22:30:00+00:00', '2026-04-01'],
      ['2026-12-31T23:30:00.123Z', '2027-01-01'],
      ['2026-06-15 12:00:00', '2026-06-15'],
      ['2026-04-01', '2026-04-01'],
      ['gisteren', 'gisteren'],
    ])('%s is the local day %s', (stamp, day) => {
      expect(localDayOf(stamp)).toBe(day);
    });
  });
});
