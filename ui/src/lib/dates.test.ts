import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  addDays,
  calendarDate,
  dateOrderOf,
  datePlaceholder,
  dateRefusal,
  dayNumber,
  daysInMonth,
  following,
  instantOf,
  localDayOf,
  ownDate,
  readTypedDate,
  todayIso,
  type YearFrom,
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

type Meant = string | 'nonexistent' | 'unreadable' | 'leapDay' | null | { ambiguous: string[] } | { otherOrder: string };
const readAs = (typed: string, format: string, from: YearFrom): Meant => {
  const read = readTypedDate(typed, dateOrderOf(format), from);
  if (read === null || 'date' in read) return read?.date ?? null;
  if (read.problem === 'ambiguous') return { ambiguous: read.dates };
  return read.problem === 'otherOrder' ? { otherOrder: read.meant } : read.problem;
};
// A document's own date on a day, and a date that follows one.
const own = (today: string) => ownDate(today);
const after = (date: string) => following(date, '1999-01-01');

describe('a typed date, in each of the company\'s formats', () => {
  // Read as a document's own date on 15 June 2026 where the row names no other
  // day. Every format reads the same texts in its own order; "YYYY-MM-DD" in
  // all of them.
  const cases: [string, string, Meant, YearFrom?][] = [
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
    ['DD-MM-YYYY', '0501', '2026-01-05'],
    ['DD-MM-YYYY', '29-02-2028', '2028-02-29'],
    ['DD-MM-YYYY', '29-02-2027', 'nonexistent'],
    ['DD-MM-YYYY', '31-04-2027', 'nonexistent'],
    ['DD-MM-YYYY', '32012027', 'nonexistent'],
    ['DD-MM-YYYY', '00-01-2027', 'nonexistent'],
    ['DD-MM-YYYY', '3102', 'nonexistent'],
    ['DD-MM-YYYY', '2902', 'leapDay'],
    // No date in the format's order, one date in another: that date, named.
    ['DD-MM-YYYY', '20270131', { otherOrder: '2027-01-31' }],
    ['DD-MM-YYYY', '2027/01/31', { otherOrder: '2027-01-31' }],
    ['DD-MM-YYYY', '12-31-2026', { otherOrder: '2026-12-31' }],
    ['DD-MM-YYYY', '1231', { otherOrder: '2025-12-31' }],
    // Before the first day a document may carry: read, and refused by its bounds.
    ['DD-MM-YYYY', '01011800', '1800-01-01'],
    ['DD-MM-YYYY', '3101202', 'unreadable'],
    ['DD-MM-YYYY', '31-01-202', 'unreadable'],
    ['DD-MM-YYYY', '311-01-2027', 'unreadable'],
    ['DD-MM-YYYY', '31 jan 2027', 'unreadable'],
    ['DD-MM-YYYY', '-31-01-2027', 'unreadable'],
    ['DD-MM-YYYY', '45-01-15', 'nonexistent'],
    ['DD-MM-YYYY', '', null],
    ['DD-MM-YYYY', '   ', null],
    ['MM-DD-YYYY', '01-31-2027', '2027-01-31'],
    ['MM-DD-YYYY', '01312027', '2027-01-31'],
    ['MM-DD-YYYY', '013127', '2027-01-31'],
    ['MM-DD-YYYY', '1-31', '2026-01-31'],
    ['MM-DD-YYYY', '0501', '2026-05-01'],
    ['MM-DD-YYYY', '2027-01-31', '2027-01-31'],
    ['MM-DD-YYYY', '31-01-2027', { otherOrder: '2027-01-31' }],
    ['MM-DD-YYYY', '2812', { otherOrder: '2025-12-28' }],
    ['MM-DD-YYYY', '20271231', { otherOrder: '2027-12-31' }],
    ['MM-DD-YYYY', '13-13-2027', 'nonexistent'],
    ['YYYY-MM-DD', '2027-01-31', '2027-01-31'],
    ['YYYY-MM-DD', '2027/1/31', '2027-01-31'],
    ['YYYY-MM-DD', '20270131', '2027-01-31'],
    ['YYYY-MM-DD', '2027-02-29', 'nonexistent'],
    // Every order counts the same: the one date they give, or the dates they
    // can be. No format writes a two-digit year first: read so, a text only
    // shows it can be another date.
    ['YYYY-MM-DD', '0131', '2026-01-31'],
    ['YYYY-MM-DD', '3101', '2026-01-31'],
    ['YYYY-MM-DD', '2812', '2025-12-28'],
    ['YYYY-MM-DD', '28-12', '2025-12-28'],
    ['YYYY-MM-DD', '12-28', '2025-12-28'],
    ['YYYY-MM-DD', '0505', '2026-05-05'],
    ['YYYY-MM-DD', '0501', { ambiguous: ['2026-01-05', '2026-05-01'] }],
    ['YYYY-MM-DD', '3102', 'nonexistent'],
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
    ['YYYY-MM-DD', '05-01-2027', { ambiguous: ['2027-01-05', '2027-05-01'] }],
    ['YYYY-MM-DD', '01022027', { ambiguous: ['2027-01-02', '2027-02-01'] }],
    ['YYYY-MM-DD', '45-01-15', 'unreadable'],
    ['YYYY-MM-DD', '31-02-2027', 'nonexistent'],
    ['YYYY-MM-DD', '20271331', 'nonexistent'],
    ['DD/MM/YYYY', '31/01/2027', '2027-01-31'],
    ['DD/MM/YYYY', '31-01-2027', '2027-01-31'],
    ['DD/MM/YYYY', '310127', '2027-01-31'],
    ['DD/MM/YYYY', '01/02/2027', '2027-02-01'],
    ['DD/MM/YYYY', '12/31', { otherOrder: '2025-12-31' }],
    ['MM/DD/YYYY', '01/02/2027', '2027-01-02'],
    ['MM/DD/YYYY', '01022027', '2027-01-02'],
    ['MM/DD/YYYY', '12/31/26', '2026-12-31'],
    ['MM/DD/YYYY', '2027-01-31', '2027-01-31'],
    ['MM/DD/YYYY', '31/12/2026', { otherOrder: '2026-12-31' }],

    // A day and month alone. A document's own date: the latest such day at
    // most 31 days after today, so a December receipt of June is this June
    // and 17 January the last day ahead. Each day and month lies once in such
    // a year, so there is no tie: the rows at its edges stand for one.
    ['DD-MM-YYYY', '1506', '2026-06-15', own('2026-12-17')],
    ['DD-MM-YYYY', '1806', '2026-06-18', own('2026-12-17')],
    ['DD-MM-YYYY', '0501', '2027-01-05', own('2026-12-17')],
    ['DD-MM-YYYY', '1701', '2027-01-17', own('2026-12-17')],
    ['DD-MM-YYYY', '1801', '2026-01-18', own('2026-12-17')],
    ['DD-MM-YYYY', '1712', '2026-12-17', own('2026-12-17')],
    ['MM/DD/YYYY', '06/15', '2026-06-15', own('2026-12-17')],
    ['MM-DD-YYYY', '2812', { otherOrder: '2026-12-28' }, own('2026-12-17')],
    ['YYYY-MM-DD', '0501', { ambiguous: ['2026-05-01', '2027-01-05'] }, own('2026-12-17')],
    ['YYYY-MM-DD', '2812', '2026-12-28', own('2026-12-17')],
    // Across the turn of the year and of a month.
    ['DD-MM-YYYY', '3101', '2027-01-31', own('2026-12-31')],
    ['DD-MM-YYYY', '0102', '2026-02-01', own('2026-12-31')],
    ['DD-MM-YYYY', '3112', '2026-12-31', own('2027-01-10')],
    ['DD-MM-YYYY', '31-12', '2026-12-31', own('2027-01-10')],
    ['DD-MM-YYYY', '1007', '2026-07-10', own('2027-01-10')],
    ['DD-MM-YYYY', '0110', '2028-10-01', own('2028-08-31')],
    ['DD-MM-YYYY', '0210', '2027-10-02', own('2028-08-31')],
    ['DD-MM-YYYY', '0103', '2028-03-01', own('2028-08-31')],
    // 29 February only where the year read in has one.
    ['DD-MM-YYYY', '2902', '2028-02-29', own('2028-08-31')],
    ['DD-MM-YYYY', '2902', '2028-02-29', own('2028-01-31')],
    ['DD-MM-YYYY', '2902', 'leapDay', own('2027-12-20')],
    ['YYYY-MM-DD', '2902', 'leapDay', own('2027-12-20')],
    ['MM/DD/YYYY', '02/29', 'leapDay', own('2027-12-20')],
    // A date that follows another ("Geldig tot" of a quote of 17 December,
    // of 1 June): the first such day on or after it, that day itself included.
    ['DD-MM-YYYY', '1506', '2027-06-15', after('2026-12-17')],
    ['DD-MM-YYYY', '1712', '2026-12-17', after('2026-12-17')],
    ['DD-MM-YYYY', '1612', '2027-12-16', after('2026-12-17')],
    ['DD-MM-YYYY', '0101', '2027-01-01', after('2026-12-31')],
    ['DD-MM-YYYY', '0107', '2026-07-01', after('2026-06-01')],
    ['DD-MM-YYYY', '3105', '2027-05-31', after('2026-06-01')],
    ['MM-DD-YYYY', '07/01', '2026-07-01', after('2026-06-01')],
    ['YYYY-MM-DD', '0501', { ambiguous: ['2027-01-05', '2027-05-01'] }, after('2026-12-20')],
    ['YYYY-MM-DD', '3112', '2026-12-31', after('2026-12-20')],
    ['DD-MM-YYYY', '2902', '2028-02-29', after('2027-03-01')],
    ['DD-MM-YYYY', '2902', '2028-02-29', after('2028-02-29')],
    ['DD-MM-YYYY', '2802', '2029-02-28', after('2028-02-29')],
    ['DD-MM-YYYY', '2902', 'leapDay', after('2027-02-28')],
  ];
  it.each(cases)('under %s, %j is %j (%o)', (format, typed, meant, from = own('2026-06-15')) => {
    expect(readAs(typed, format, from)).toEqual(meant);
  });

  it('a date that follows one not yet typed follows today', () => {
    expect(following('', '2026-12-17')).toEqual({ follows: '2026-12-17' });
    expect(following('3101', '2026-12-17')).toEqual({ follows: '2026-12-17' });
    expect(following('2027-01-31', '2026-12-17')).toEqual({ follows: '2027-01-31' });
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
  it.each<[string, string, string | null, YearFrom?]>([
    ['DD-MM-YYYY', '', 'Vul een datum in bij Factuurdatum.'],
    ['DD-MM-YYYY', '1899-12-31', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['DD-MM-YYYY', '0026-12-15', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['DD-MM-YYYY', '10000-01-01', 'Factuurdatum: "10000-01-01" is geen datum. Typ de datum als dd-mm-jjjj.'],
    ['DD-MM-YYYY', '1900-01-01', null],
    ['DD-MM-YYYY', '9999-12-31', null],
    ['DD-MM-YYYY', '2027-02-29', 'De datum 2027-02-29 bij Factuurdatum bestaat niet.'],
    ['DD-MM-YYYY', '29-02-2027', 'De datum 29-02-2027 bij Factuurdatum bestaat niet.'],
    ['DD-MM-YYYY', '3101202', 'Factuurdatum: "3101202" is geen datum. Typ de datum als dd-mm-jjjj.'],
    ['DD-MM-YYYY', '20270131', 'De datum 20270131 bij Factuurdatum is als dd-mm-jjjj geen datum. Bedoel je 31-01-2027?'],
    ['MM-DD-YYYY', '2812', 'De datum 2812 bij Factuurdatum is als mm-dd-jjjj geen datum. Bedoel je 12-28-2025?'],
    ['DD-MM-YYYY', '2902', 'De datum 2902 bij Factuurdatum: in het jaar tot en met 16-07-2026 valt geen 29 februari. Typ het jaar erbij.'],
    ['DD-MM-YYYY', '2902', 'De datum 2902 bij Factuurdatum: in het jaar vanaf 28-02-2027 valt geen 29 februari. Typ het jaar erbij.', after('2027-02-28')],
    ['YYYY-MM-DD', '31-01-27', 'De datum 31-01-27 bij Factuurdatum kan 2027-01-31 of 2031-01-27 zijn. Typ de datum als jjjj-mm-dd.'],
    ['YYYY-MM-DD', '0501', 'De datum 0501 bij Factuurdatum kan 2026-01-05 of 2026-05-01 zijn. Typ de datum als jjjj-mm-dd.'],
    ['YYYY-MM-DD', '45-01-15', 'Factuurdatum: "45-01-15" is geen datum. Typ de datum als jjjj-mm-dd.'],
  ])('under %s, %j is refused with %j', (format, value, refusal, from = own('2026-06-15')) => {
    expect(dateRefusal(value, 'Factuurdatum', from, dateOrderOf(format))).toBe(refusal);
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
