import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  addDays,
  calendarDate,
  dateOrderOf,
  datePlaceholder,
  dateRefusal,
  dayNumber,
  daysInMonth,
  instantOf,
  localDayOf,
  readTypedDate,
  todayIso,
} from './dates';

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

type Meant = string | 'nonexistent' | 'unreadable' | null | { ambiguous: string[] };
const readAs = (typed: string, format: string, today: string): Meant => {
  const read = readTypedDate(typed, dateOrderOf(format), today);
  if (read === null || 'date' in read) return read?.date ?? null;
  return read.problem === 'ambiguous' ? { ambiguous: read.dates } : read.problem;
};

describe('a typed date, in each of the company\'s formats', () => {
  const today = '2026-06-15';
  // Every format reads the same texts in its own order; "YYYY-MM-DD" in all of them.
  const cases: [string, string, Meant][] = [
    ['DD-MM-YYYY', '31-01-2027', '2027-01-31'],
    ['DD-MM-YYYY', '31/01/2027', '2027-01-31'],
    ['DD-MM-YYYY', '31.01.2027', '2027-01-31'],
    ['DD-MM-YYYY', ' 31 1 2027 ', '2027-01-31'],
    ['DD-MM-YYYY', '31-1-2027', '2027-01-31'],
    ['DD-MM-YYYY', '31-1-27', '2027-01-31'],
    ['DD-MM-YYYY', '31012027', '2027-01-31'],
    ['DD-MM-YYYY', '310127', '2027-01-31'],
    ['DD-MM-YYYY', '3101', '2026-01-31'],
    ['DD-MM-YYYY', '31-1', '2026-01-31'],
    ['DD-MM-YYYY', '2027-01-31', '2027-01-31'],
    ['DD-MM-YYYY', '01022027', '2027-02-01'],
    ['DD-MM-YYYY', '29-02-2028', '2028-02-29'],
    ['DD-MM-YYYY', '29-02-2027', 'nonexistent'],
    ['DD-MM-YYYY', '31-04-2027', 'nonexistent'],
    ['DD-MM-YYYY', '32012027', 'nonexistent'],
    ['DD-MM-YYYY', '00-01-2027', 'nonexistent'],
    ['DD-MM-YYYY', '2902', 'nonexistent'],
    ['DD-MM-YYYY', '3101202', 'unreadable'],
    ['DD-MM-YYYY', '31-01-202', 'unreadable'],
    ['DD-MM-YYYY', '311-01-2027', 'unreadable'],
    ['DD-MM-YYYY', '31 jan 2027', 'unreadable'],
    ['DD-MM-YYYY', '-31-01-2027', 'unreadable'],
    ['DD-MM-YYYY', '', null],
    ['DD-MM-YYYY', '   ', null],
    ['MM-DD-YYYY', '01-31-2027', '2027-01-31'],
    ['MM-DD-YYYY', '01312027', '2027-01-31'],
    ['MM-DD-YYYY', '013127', '2027-01-31'],
    ['MM-DD-YYYY', '1-31', '2026-01-31'],
    ['MM-DD-YYYY', '31-01-2027', 'nonexistent'],
    ['MM-DD-YYYY', '2027-01-31', '2027-01-31'],
    ['YYYY-MM-DD', '2027-01-31', '2027-01-31'],
    ['YYYY-MM-DD', '2027/1/31', '2027-01-31'],
    ['YYYY-MM-DD', '20270131', '2027-01-31'],
    ['YYYY-MM-DD', '0131', '2026-01-31'],
    ['YYYY-MM-DD', '2027-02-29', 'nonexistent'],
    // No format writes a two-digit year first: a short first group is the day
    // (or the month), and a text that can be meant as two dates is none.
    ['YYYY-MM-DD', '31-01-27', { ambiguous: ['2027-01-31', '2031-01-27'] }],
    ['YYYY-MM-DD', '310127', { ambiguous: ['2027-01-31', '2031-01-27'] }],
    ['YYYY-MM-DD', '270131', { ambiguous: ['2027-01-31', '2031-01-27'] }],
    ['YYYY-MM-DD', '31-01-2027', '2027-01-31'],
    ['YYYY-MM-DD', '31/1/2027', '2027-01-31'],
    ['YYYY-MM-DD', '31012027', '2027-01-31'],
    ['YYYY-MM-DD', '15-02-30', '2030-02-15'],
    ['YYYY-MM-DD', '150230', '2030-02-15'],
    ['YYYY-MM-DD', '12-12-12', '2012-12-12'],
    ['YYYY-MM-DD', '01-02-2027', { ambiguous: ['2027-01-02', '2027-02-01'] }],
    ['YYYY-MM-DD', '01022027', { ambiguous: ['2027-01-02', '2027-02-01'] }],
    ['YYYY-MM-DD', '45-01-15', 'unreadable'],
    ['YYYY-MM-DD', '31-02-2027', 'nonexistent'],
    ['YYYY-MM-DD', '20271331', 'nonexistent'],
    ['DD/MM/YYYY', '31/01/2027', '2027-01-31'],
    ['DD/MM/YYYY', '31-01-2027', '2027-01-31'],
    ['DD/MM/YYYY', '310127', '2027-01-31'],
    ['DD/MM/YYYY', '01/02/2027', '2027-02-01'],
    ['MM/DD/YYYY', '01/02/2027', '2027-01-02'],
    ['MM/DD/YYYY', '01022027', '2027-01-02'],
    ['MM/DD/YYYY', '12/31/26', '2026-12-31'],
    ['MM/DD/YYYY', '2027-01-31', '2027-01-31'],
    ['MM/DD/YYYY', '31/12/2026', 'nonexistent'],
  ];
  it.each(cases)('%s reads %j as %j', (format, typed, meant) => {
    expect(readAs(typed, format, today)).toEqual(meant);
  });

  // A day and month alone: the one nearest to today, half a year back or ahead at most.
  it.each([
    ['2027-01-10', 'DD-MM-YYYY', '3112', '2026-12-31'],
    ['2027-01-10', 'DD-MM-YYYY', '31-12', '2026-12-31'],
    ['2027-01-10', 'DD-MM-YYYY', '0101', '2027-01-01'],
    ['2027-01-10', 'DD-MM-YYYY', '1007', '2027-07-10'],
    ['2027-01-10', 'DD-MM-YYYY', '1207', '2026-07-12'],
    ['2027-01-10', 'MM/DD/YYYY', '12/31', '2026-12-31'],
    ['2027-01-10', 'DD-MM-YYYY', '2902', 'nonexistent'],
    ['2027-06-15', 'DD-MM-YYYY', '3101', '2027-01-31'],
    ['2027-06-15', 'DD-MM-YYYY', '1512', '2026-12-15'],
    ['2027-06-15', 'DD-MM-YYYY', '1412', '2027-12-14'],
    ['2027-06-15', 'YYYY-MM-DD', '09-30', '2027-09-30'],
    ['2026-12-20', 'DD-MM-YYYY', '0201', '2027-01-02'],
    ['2026-12-20', 'DD-MM-YYYY', '20-6', '2027-06-20'],
    ['2026-12-20', 'DD-MM-YYYY', '21-6', '2026-06-21'],
    ['2027-12-20', 'DD-MM-YYYY', '2902', '2028-02-29'],
    ['2027-12-20', 'DD-MM-YYYY', '3102', 'nonexistent'],
    // Exactly as far back as ahead (a leap day between): the day past.
    ['2027-08-31', 'DD-MM-YYYY', '0103', '2027-03-01'],
  ])('on %s, %s reads %j as %j', (today, format, typed, meant) => {
    expect(readAs(typed, format, today)).toEqual(meant);
  });

  it.each([
    ['DD-MM-YYYY', 'dd-mm-jjjj'],
    ['MM/DD/YYYY', 'mm/dd/jjjj'],
    ['YYYY-MM-DD', 'jjjj-mm-dd'],
    ['', 'dd-mm-jjjj'],
  ])('%j is typed as %j', (format, placeholder) => {
    expect(datePlaceholder(dateOrderOf(format))).toBe(placeholder);
  });
});

describe('a required date field', () => {
  it.each([
    ['', 'Vul een datum in bij Factuurdatum.'],
    ['1899-12-31', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['0026-12-15', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['10000-01-01', 'Factuurdatum: "10000-01-01" is geen datum. Typ de datum als dd-mm-jjjj.'],
    ['1900-01-01', null],
    ['9999-12-31', null],
    ['2027-02-29', 'De datum 2027-02-29 bij Factuurdatum bestaat niet.'],
    ['29-02-2027', 'De datum 29-02-2027 bij Factuurdatum bestaat niet.'],
    ['3101202', 'Factuurdatum: "3101202" is geen datum. Typ de datum als dd-mm-jjjj.'],
  ])('%j is refused with %j', (value, refusal) => {
    expect(dateRefusal(value, 'Factuurdatum', dateOrderOf('DD-MM-YYYY'), '2026-06-15')).toBe(refusal);
  });

  it.each([
    ['31-01-27', 'De datum 31-01-27 bij Factuurdatum kan 2027-01-31 of 2031-01-27 zijn. Typ de datum als jjjj-mm-dd.'],
    ['45-01-15', 'Factuurdatum: "45-01-15" is geen datum. Typ de datum als jjjj-mm-dd.'],
  ])('under "YYYY-MM-DD", %j is refused with %j', (value, refusal) => {
    expect(dateRefusal(value, 'Factuurdatum', dateOrderOf('YYYY-MM-DD'), '2026-06-15')).toBe(refusal);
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
