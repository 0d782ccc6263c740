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

/** A typed text read as a date: the date, or why it is none (for a text that can be more than one date, the dates it can be). */
export type TypedDate =
  | { date: string }
  | { problem: 'nonexistent' | 'unreadable' }
  | { problem: 'ambiguous'; dates: string[] };

// How many digits each part takes when a date is typed without separators:
// a whole date with a four- or two-digit year, or day and month alone.
const RUNS: Record<number, Record<'D' | 'M' | 'Y', number> | undefined> = {
  8: { D: 2, M: 2, Y: 4 },
  6: { D: 2, M: 2, Y: 2 },
  4: { D: 2, M: 2, Y: 0 },
};

type Part = 'D' | 'M' | 'Y';

/** Groups of digits read in an order: the date, or why it is none. A two-digit year is 20yy. */
function dateOf(groups: readonly string[], parts: readonly Part[]): TypedDate {
  const of = (p: Part) => groups[parts.indexOf(p)];
  const [day, month, year] = [of('D'), of('M'), of('Y')];
  if (day.length > 2 || month.length > 2 || ![2, 4].includes(year.length)) return { problem: 'unreadable' };
  const date = `${year.length === 2 ? `20${year}` : year}-${month.padStart(2, '0')}-${day.padStart(2, '0')}`;
  return isWholeDate(date) ? { date } : { problem: 'nonexistent' };
}

// Half a year, in days: a day and month typed alone is of the year that puts it nearest to today.
const HALF_YEAR = 183;

/** The date of a day and month nearest to `today`, within half a year back or ahead; on a tie the one past. */
function nearestDate(day: string, month: string, today: string): TypedDate {
  if (day.length > 2 || month.length > 2) return { problem: 'unreadable' };
  const [year] = dateParts(today);
  const distance = (date: string) => Math.abs(dayNumber(date) - dayNumber(today));
  const near = [year - 1, year, year + 1]
    .map((y) => dateOf([day, month, String(y)], ['D', 'M', 'Y']))
    .flatMap((read) => ('date' in read && distance(read.date) <= HALF_YEAR ? [read.date] : []))
    .sort((a, b) => distance(a) - distance(b) || (a < b ? -1 : 1));
  return near.length > 0 ? { date: near[0] } : { problem: 'nonexistent' };
}

const realDate = (read: TypedDate) => ('date' in read && read.date >= FIRST_DATE ? read.date : null);

/**
 * A whole date under a year-first format that starts with a short group, or
 * digits alone: no format writes a two-digit year first, so it is read with
 * the day (or the month) first and the year last. It stands for a date only
 * when every way it could be meant gives that one date; read as typed, with
 * its first digits as the year, it may well be another, and then it is
 * refused with the dates it can be. Eight digits are a four-digit year first
 * when they are no date with the day first.
 */
function yearLast(groups: readonly string[], asTyped: TypedDate, fourDigitYear: boolean): TypedDate {
  const readings = [dateOf(groups, ['D', 'M', 'Y']), dateOf(groups, ['M', 'D', 'Y'])];
  const meant = [...new Set(readings.map(realDate).filter((d): d is string => d !== null))];
  const typedAs = realDate(asTyped);
  const dates = typedAs && !meant.includes(typedAs) ? [...meant, typedAs] : meant;
  if (dates.length > 1) return { problem: 'ambiguous', dates: dates.sort() };
  if (meant.length === 1) return { date: meant[0] };
  if (fourDigitYear) return asTyped;
  // A two-digit year first is not read as one: the format asks for four.
  if (typedAs === null && readings.some((r) => 'problem' in r && r.problem === 'nonexistent')) return { problem: 'nonexistent' };
  return { problem: 'unreadable' };
}

/**
 * A date as bookkeepers type it, in the order of the company's format: with
 * any of "-", "/", "." or a space between the parts ("31-1-2027"), or as digits
 * alone ("31012027", "310127"); day and month alone ("3101", "31-1") are of
 * the year that puts them nearest to `today`. A two-digit year is 20yy.
 * "YYYY-MM-DD" is read in every format, so a date copied from elsewhere
 * pastes as it is. Null for an empty text.
 */
export function readTypedDate(text: string, order: DateOrder, today: string): TypedDate | null {
  const typed = text.trim();
  if (typed === '') return null;
  let groups: string[];
  let parts: readonly Part[] = order.parts;
  if (/^\d{4}-\d{1,2}-\d{1,2}$/.test(typed)) {
    groups = typed.split('-');
    parts = ['Y', 'M', 'D'];
  } else if (/^\d+$/.test(typed)) {
    const widths = RUNS[typed.length];
    if (!widths) return { problem: 'unreadable' };
    let at = 0;
    if (widths.Y === 0) {
      const kept = order.parts.filter((p) => p !== 'Y');
      groups = kept.map(() => typed.slice(at, (at += 2)));
      parts = kept;
    } else {
      groups = order.parts.map((p) => typed.slice(at, (at += widths[p])));
      // The same digits with the day first: two digits, two digits, the year.
      if (order.parts[0] === 'Y') return yearLast([typed.slice(0, 2), typed.slice(2, 4), typed.slice(4)], dateOf(groups, parts), widths.Y === 4);
    }
  } else if (/^\d+([-/. ]+\d+){1,2}$/.test(typed)) {
    groups = typed.split(/[-/. ]+/);
    if (groups.length === 3 && order.parts[0] === 'Y' && groups[0].length <= 2) return yearLast(groups, dateOf(groups, parts), false);
    if (groups.length === 2) parts = order.parts.filter((p) => p !== 'Y');
  } else {
    return { problem: 'unreadable' };
  }
  if (groups.length === 2) return nearestDate(groups[parts.indexOf('D')], groups[parts.indexOf('M')], today);
  return dateOf(groups, parts);
}

/** The refusal of a required date field left empty, naming it by its label. */
export const emptyDateRefusal = (label: string): string => `Vul een datum in bij ${label}.`;

/**
 * Why a required date field cannot be stored, naming it by its label; null
 * when it can. A date field passes on what it could not read as the text
 * typed, so the refusal can say what is wrong with it.
 */
export function dateRefusal(value: string, label: string, order: DateOrder = companyDateOrder(), today: string = todayIso()): string | null {
  if (value === '') return emptyDateRefusal(label);
  if (isWholeDate(value)) return value < FIRST_DATE ? `${label} moet tussen 01-01-1900 en 31-12-9999 liggen.` : null;
  const typed = value.trim();
  const read = readTypedDate(value, order, today);
  if (read && 'problem' in read && read.problem === 'nonexistent') return `De datum ${typed} bij ${label} bestaat niet.`;
  if (read && 'problem' in read && read.problem === 'ambiguous') {
    const shown = read.dates.map((date) => writtenIn(date, order));
    const dates = `${shown.slice(0, -1).join(', ')} of ${shown.at(-1)}`;
    return `De datum ${typed} bij ${label} kan ${dates} zijn. Typ de datum als ${datePlaceholder(order)}.`;
  }
  return `${label}: "${typed}" is geen datum. Typ de datum als ${datePlaceholder(order)}.`;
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
