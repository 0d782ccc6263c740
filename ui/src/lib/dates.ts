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

/** Whole days from 1 January 1970 to a "YYYY-MM-DD" date. */
export function dayNumber(date: string): number {
  const [y, m, d] = date.split('-').map(Number);
  return Math.round(utcDay(y, m, d).getTime() / 86_400_000);
}

/** A "YYYY-MM-DD" date moved by whole days, in calendar terms (no clock or DST involved). */
export function addDays(date: string, days: number): string {
  const [y, m, d] = date.split('-').map(Number);
  return calendarDate(y, m, d + days);
}

/**
 * A date field's value as a Dutch user means it: a year typed with two
 * digits, which the field keeps as the year 26 for "15-12-26", is 2026.
 */
export function meantDate(value: string): string {
  const typed = /^00(\d{2})(-\d{2}-\d{2})$/.exec(value);
  return typed ? `20${typed[1]}${typed[2]}` : value;
}

// The first day a document may carry; the native side refuses earlier ones.
const FIRST_DATE = '1900-01-01';

/** The refusal of a required date field left empty, naming it by its label. */
export const emptyDateRefusal = (label: string): string => `Vul een datum in bij ${label}.`;

/** Why a required date field cannot be stored, naming it by its label; null when it can. */
export function dateRefusal(value: string, label: string): string | null {
  if (value === '') return emptyDateRefusal(label);
  if (!/^\d{4}-\d{2}-\d{2}$/.test(value) || value < FIRST_DATE) return `${label} moet tussen 01-01-1900 en 31-12-9999 liggen.`;
  return null;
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
