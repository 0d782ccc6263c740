import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { addDays, calendarDate, dateRefusal, dayNumber, daysInMonth, instantOf, localDayOf, meantDate, todayIso } from './dates';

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

  // Date.UTC would read the years 0 to 99 as 1900 to 1999.
  it.each([
    ['0026-12-15', 31, '0027-01-15'],
    ['0100-02-28', 1, '0100-03-01'],
    ['1900-02-28', 1, '1900-03-01'],
    ['2026-12-15', 31, '2027-01-15'],
    ['9999-12-31', -364, '9999-01-01'],
    ['9999-12-15', 31, '10000-01-15'],
  ])('across the years: %s plus %d days is %s', (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
    expect(dayNumber(expected) - dayNumber(date)).toBe(days);
  });

  it('months carry over and have their own lengths in every year', () => {
    expect(calendarDate(26, 13, 15)).toBe('0027-01-15');
    expect(calendarDate(2025, 2, 31)).toBe('2025-03-03');
    expect([daysInMonth(1900, 2), daysInMonth(2000, 2), daysInMonth(100, 2), daysInMonth(96, 2), daysInMonth(9999, 12)]).toEqual([28, 29, 28, 29, 31]);
    expect(dayNumber('1970-01-01')).toBe(0);
  });
});

describe('a date field as a Dutch user means it', () => {
  it.each([
    ['0026-12-15', '2026-12-15'],
    ['0099-02-28', '2099-02-28'],
    ['0005-01-01', '2005-01-01'],
    ['0100-01-01', '0100-01-01'],
    ['1926-12-15', '1926-12-15'],
    ['2026-12-15', '2026-12-15'],
    ['', ''],
  ])('%j is %j', (typed, meant) => {
    expect(meantDate(typed)).toBe(meant);
  });

  it.each([
    ['', 'Vul een datum in bij Factuurdatum.'],
    ['1899-12-31', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['0026-12-15', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['10000-01-01', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['1900-01-01', null],
    ['9999-12-31', null],
  ])('a required date %j is refused with %j', (value, refusal) => {
    expect(dateRefusal(value, 'Factuurdatum')).toBe(refusal);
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
