import { formattingSettings } from './format';

// "Today" for new documents and default dates is the user's local calendar
// date: a document made just after local midnight carries the day it was made.

function iso(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

export function todayIso(now: Date = new Date()): string {
  return iso(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

// 00:00 UTC of a calendar day. Date.UTC would read the years 0 to 99 as
// 1900 to 1999; setUTCFullYear takes every year as it is. A day or month
// beyond its range carries over into the next, as Date does.
function utcDay(year: number, month: number, day: number): Date {
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, day);
  return moment;
}

/** The "YYYY-MM-DD" text of a day; a day or month beyond its range carries over (31 February 2025 is 3 March). */
export function calendarDate(year: number, month: number, day: number): string {
  const moment = utcDay(year, month, day);
  return iso(moment.getUTCFullYear(), moment.getUTCMonth() + 1, moment.getUTCDate());
}

export function daysInMonth(year: number, month: number): number {
  return utcDay(year, month + 1, 0).getUTCDate();
}

/** The year, month and day of a "YYYY-MM-DD" date. */
export const dateParts = (date: string) => date.split('-').map(Number) as [number, number, number];

/** Whole days from 1 January 1970 to a "YYYY-MM-DD" date. */
export function dayNumber(date: string): number {
  const [y, m, d] = dateParts(date);
  return Math.round(utcDay(y, m, d).getTime() / 86_400_000);
}

/** A "YYYY-MM-DD" date moved by whole days, in calendar terms (no clock or DST involved). */
export function addDays(date: string, days: number): string {
  const [y, m, d] = dateParts(date);
  return calendarDate(y, m, d + days);
}

/** The same day some calendar months on (or back), or the target month's last day where it has fewer. */
export function addMonths(date: string, months: number): string {
  const [y, m, d] = dateParts(date);
  const [year, month] = dateParts(calendarDate(y, m + months, 1));
  return calendarDate(year, month, Math.min(d, daysInMonth(year, month)));
}

// The first day a document may carry; the native side refuses earlier ones.
const FIRST_DATE = '1900-01-01';

/** Whether a text is a "YYYY-MM-DD" date of a day that exists. */
export function isWholeDate(value: string): boolean {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!parts) return false;
  const [year, month, day] = parts.slice(1).map(Number);
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

/** The order of day, month and year in a company's date format, and the separator it writes. */
export interface DateOrder {
  parts: readonly ('D' | 'M' | 'Y')[];
  separator: string;
}

/** The order of a format such as "DD-MM-YYYY" or "MM/DD/YYYY"; day first when it names none. */
export function dateOrderOf(format: string | null | undefined): DateOrder {
  const parts = (format ?? '').toUpperCase().match(/D+|M+|Y+/g)?.map((p) => p[0] as 'D' | 'M' | 'Y') ?? [];
  const whole = parts.length === 3 && new Set(parts).size === 3;
  return {
    parts: whole ? parts : ['D', 'M', 'Y'],
    separator: /[^DMY]/i.exec(format ?? '')?.[0] ?? '-',
  };
}

/** The order of the company's own date format, as the lists show dates. */
export const companyDateOrder = (): DateOrder => dateOrderOf(formattingSettings?.date_format);

/** What a date field shows while it is empty: the format in Dutch letters, "dd-mm-jjjj". */
export function datePlaceholder(order: DateOrder): string {
  const letters = { D: 'dd', M: 'mm', Y: 'jjjj' } as const;
  return order.parts.map((p) => letters[p]).join(order.separator);
}

/**
 * A typed text read as a date: the date, or why it is none. A text that can be
 * more than one date carries the dates it can be; one that is no date in the
 * company's order but one date in another, that date. `leapDay`: 29 February
 * typed without a year where the year it is read in has none.
 */
export type TypedDate =
  | { date: string }
  | { problem: 'nonexistent' | 'unreadable' | 'leapDay' }
  | { problem: 'ambiguous'; dates: string[] }
  | { problem: 'otherOrder'; meant: string };

/**
 * The year a day and month typed alone are read in. A document's own date
 * (`today`: an invoice's, a credit note's, a quote's, an expense's) is the
 * latest such day at most `DAYS_AHEAD` days after today: bookkeeping enters
 * what happened, often months later, so everything but a day a few weeks
 * ahead is the most recent one, up to eleven months back. A date that follows
 * another (`follows`: a due date, a quote's "Geldig tot") is the first such
 * day on or after it.
 */
export type YearFrom = { today: string } | { follows: string };

/** About a month: how far after today a document's own date typed as day and month alone may lie. */
export const DAYS_AHEAD = 31;

/** A document's own date, read around today. */
export const ownDate = (today: string = todayIso()): YearFrom => ({ today });

/** A date that follows `date`; today while `date` is not yet a date. */
export const following = (date: string, today: string = todayIso()): YearFrom => ({ follows: isWholeDate(date) ? date : today });

type Part = 'D' | 'M' | 'Y';
type Order = readonly Part[];

// The orders dates are written in: day first, month first and year first;
// without a year, day first and month first.
const WHOLE_ORDERS: readonly Order[] = [['D', 'M', 'Y'], ['M', 'D', 'Y'], ['Y', 'M', 'D']];
const DAY_MONTH_ORDERS: readonly Order[] = [['D', 'M'], ['M', 'D']];

// The number of digits of the year when a date is typed as digits alone: a
// whole date with a four- or two-digit year, or day and month alone.
const YEAR_DIGITS: Record<number, number | undefined> = { 8: 4, 6: 2, 4: 0 };

/** Groups of digits read in an order: the date, or why it is none. A two-digit year is 20yy. */
function dateOf(groups: readonly string[], parts: Order): TypedDate {
  const of = (p: Part) => groups[parts.indexOf(p)];
  const [day, month, year] = [of('D'), of('M'), of('Y')];
  if (day.length > 2 || month.length > 2 || ![2, 4].includes(year.length)) return { problem: 'unreadable' };
  const date = `${year.length === 2 ? `20${year}` : year}-${month.padStart(2, '0')}-${day.padStart(2, '0')}`;
  return isWholeDate(date) ? { date } : { problem: 'nonexistent' };
}

/**
 * The edge of the year a day and month alone are read in: its last day for a
 * document's own date (`DAYS_AHEAD` days after today), its first for a date
 * that follows another (the date it follows).
 */
function yearEdge(from: YearFrom): string {
  return 'today' in from ? addDays(from.today, DAYS_AHEAD) : from.follows;
}

/** A day and month in the year `from` reads them in: 29 February only where that year has one. */
function dayInYear(day: string, month: string, from: YearFrom): TypedDate {
  if (day.length > 2 || month.length > 2) return { problem: 'unreadable' };
  const [d, m] = [Number(day), Number(month)];
  // 2000 has a 29 February.
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(2000, m)) return { problem: 'nonexistent' };
  const [year, edgeMonth, edgeDay] = dateParts(yearEdge(from));
  const back = 'today' in from;
  const beforeEdge = m < edgeMonth || (m === edgeMonth && d < edgeDay);
  const afterEdge = m > edgeMonth || (m === edgeMonth && d > edgeDay);
  const inYear = back ? (afterEdge ? year - 1 : year) : beforeEdge ? year + 1 : year;
  return d <= daysInMonth(inYear, m) ? { date: iso(inYear, m, d) } : { problem: 'leapDay' };
}

const realDate = (read: TypedDate) => ('date' in read && read.date >= FIRST_DATE ? read.date : null);

/** A typed text cut into groups in an order: at its separators, or digits alone at the widths of the parts. */
function cutter(typed: string): { dayAndMonth: boolean; cut: (order: Order) => string[] } | null {
  if (/^\d+$/.test(typed)) {
    const yearDigits = YEAR_DIGITS[typed.length];
    if (yearDigits === undefined) return null;
    return {
      dayAndMonth: yearDigits === 0,
      cut: (order) => {
        let at = 0;
        return order.map((p) => typed.slice(at, (at += p === 'Y' ? yearDigits : 2)));
      },
    };
  }
  if (!/^\d+([-/. ]+\d+){1,2}$/.test(typed)) return null;
  const groups = typed.split(/[-/. ]+/);
  return { dayAndMonth: groups.length === 2, cut: () => groups };
}

/**
 * A date as bookkeepers type it, in the order of the company's format: with
 * any of "-", "/", "." or a space between the parts ("31-1-2027"), or as digits
 * alone ("31012027", "310127"); day and month alone ("3101", "31-1") are of
 * the year `from` gives. A two-digit year is 20yy. "YYYY-MM-DD" is read in
 * every format, so a date copied from elsewhere pastes as it is. Null for an
 * empty text.
 *
 * Every order dates are written in is tried. Under a day- or month-first
 * format the format's order holds; a text that is no date in it but one date
 * in another order (the day and month swapped, digits alone year first) is
 * refused naming that date. Under a year-first format every order counts the
 * same: a text is the one date they give, and refused naming the dates where
 * they give more. No format writes a two-digit year first: read so, a text
 * only shows it can be another date. "nonexistent" is left for a text that
 * no order makes a date.
 */
export function readTypedDate(text: string, order: DateOrder, from: YearFrom): TypedDate | null {
  const typed = text.trim();
  if (typed === '') return null;
  if (/^\d{4}-\d{1,2}-\d{1,2}$/.test(typed)) return dateOf(typed.split('-'), ['Y', 'M', 'D']);
  const groups = cutter(typed);
  if (!groups) return { problem: 'unreadable' };
  const yearFirst = order.parts[0] === 'Y';
  const formatOrder = order.parts.filter((p) => !groups.dayAndMonth || p !== 'Y').join();
  const readings = (groups.dayAndMonth ? DAY_MONTH_ORDERS : WHOLE_ORDERS)
    .map((o) => {
      const cut = groups.cut(o);
      const read = o.length === 2 ? dayInYear(cut[o.indexOf('D')], cut[o.indexOf('M')], from) : dateOf(cut, o);
      return { inFormat: o.join() === formatOrder, twoDigitYearFirst: o[0] === 'Y' && cut[0].length <= 2, read };
    })
    .filter((r) => yearFirst || !r.twoDigitYearFirst);
  const inFormat = readings.find((r) => r.inFormat)!;
  const datesOf = (rs: typeof readings) => [...new Set(rs.map((r) => realDate(r.read)).filter((d): d is string => d !== null))].sort();
  if (yearFirst) {
    const dates = datesOf(readings);
    if (dates.length > 1) return { problem: 'ambiguous', dates };
    if (dates.length === 1) return datesOf(readings.filter((r) => !r.twoDigitYearFirst)).length === 1 ? { date: dates[0] } : { problem: 'unreadable' };
  } else {
    if (realDate(inFormat.read)) return inFormat.read;
    const dates = datesOf(readings);
    if (dates.length > 1) return { problem: 'ambiguous', dates };
    if (dates.length === 1) return { problem: 'otherOrder', meant: dates[0] };
  }
  // A date before the first a document may carry is refused by its bounds.
  if ('date' in inFormat.read) return inFormat.read;
  const problems = readings.map((r) => ('problem' in r.read ? r.read.problem : null));
  if (problems.includes('leapDay')) return { problem: 'leapDay' };
  return { problem: problems.includes('nonexistent') ? 'nonexistent' : 'unreadable' };
}

/** The refusal of a required date field left empty, naming it by its label. */
export const emptyDateRefusal = (label: string): string => `Vul een datum in bij ${label}.`;

/**
 * Why a required date field cannot be stored, naming it by its label; null
 * when it can. A date field passes on what it could not read as the text
 * typed, so the refusal can say what is wrong with it, read as the field read
 * it (`from`: a document's own date, or one that follows another).
 */
export function dateRefusal(value: string, label: string, from: YearFrom = ownDate(), order: DateOrder = companyDateOrder()): string | null {
  if (value === '') return emptyDateRefusal(label);
  if (isWholeDate(value)) return value < FIRST_DATE ? `${label} moet tussen 01-01-1900 en 31-12-9999 liggen.` : null;
  const typed = value.trim();
  const read = readTypedDate(value, order, from);
  const typeAs = `Typ de datum als ${datePlaceholder(order)}.`;
  if (read && 'problem' in read) {
    switch (read.problem) {
      case 'nonexistent':
        return `De datum ${typed} bij ${label} bestaat niet.`;
      case 'leapDay': {
        const year = `${'today' in from ? 'tot en met' : 'vanaf'} ${writtenIn(yearEdge(from), order)}`;
        return `De datum ${typed} bij ${label}: in het jaar ${year} valt geen 29 februari. Typ het jaar erbij.`;
      }
      case 'ambiguous': {
        const shown = read.dates.map((date) => writtenIn(date, order));
        return `De datum ${typed} bij ${label} kan ${shown.slice(0, -1).join(', ')} of ${shown.at(-1)} zijn. ${typeAs}`;
      }
      case 'otherOrder':
        return `De datum ${typed} bij ${label} is als ${datePlaceholder(order)} geen datum. Bedoel je ${writtenIn(read.meant, order)}?`;
    }
  }
  return `${label}: "${typed}" is geen datum. ${typeAs}`;
}

/** A "YYYY-MM-DD" date written in a format's order and separator. */
function writtenIn(date: string, order: DateOrder): string {
  const [Y, M, D] = date.split('-');
  const part = { Y, M, D };
  return order.parts.map((p) => part[p]).join(order.separator);
}

/**
 * The moment a stored time stamp denotes. The database's own "YYYY-MM-DD HH:MM:SS"
 * is UTC without a zone, so it is read as UTC rather than as local time.
 */
export function instantOf(text: string | null | undefined): number {
  if (!text) return Number.NaN;
  const plain = /^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)$/.exec(text);
  return Date.parse(plain ? `${plain[1]}T${plain[2]}Z` : text);
}

/**
 * The local calendar day "YYYY-MM-DD" of a stored time stamp, so a record made
 * just after local midnight shows the day it was made; a plain date, or a text
 * that names no moment, is given back as it is.
 */
export function localDayOf(timestamp: string): string {
  if (/^\d{4}-\d{2}-\d{2}$/.test(timestamp)) return timestamp;
  const t = instantOf(timestamp);
  return Number.isNaN(t) ? timestamp : todayIso(new Date(t));
}
