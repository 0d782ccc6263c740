// The sorting rules the list pages share: which way a click on a column
// header turns, and a stable sorted copy in that direction.

export type SortDirection = 'asc' | 'desc';

/** The column already sorted on turns around; another column sorts ascending. */
export function directionAfterClick(sameColumn: boolean, direction: SortDirection): SortDirection {
  if (!sameColumn) return 'asc';
  return direction === 'asc' ? 'desc' : 'asc';
}

/** A sorted copy; rows that compare equal keep the order they came in. */
export function sortedCopy<T>(rows: readonly T[], direction: SortDirection, compare: (a: T, b: T) => number): T[] {
  const sign = direction === 'asc' ? 1 : -1;
  return [...rows].sort((a, b) => sign * compare(a, b));
}

/** By character code, not by locale. */
export function compareByCode(a: string | number, b: string | number): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
