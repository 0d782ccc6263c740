// "Today" for new documents and default dates is the user's local calendar
// date: a document made just after local midnight carries the day it was made.

function iso(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

export function todayIso(now: Date = new Date()): string {
  return iso(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

/** A "YYYY-MM-DD" date moved by whole days, in calendar terms (no clock or DST involved). */
export function addDays(date: string, days: number): string {
  const [y, m, d] = date.split('-').map(Number);
  const moved = new Date(Date.UTC(y, m - 1, d + days));
  return iso(moved.getUTCFullYear(), moved.getUTCMonth() + 1, moved.getUTCDate());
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
