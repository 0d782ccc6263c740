// Paging of the lists: ten rows a page.

export const PAGE_SIZE = 10;

export function pageCount(rows: number, size = PAGE_SIZE): number {
  return Math.ceil(rows / size);
}

/** The page to show: the current one, or the last one when the list shrank below it. */
export function clampPage(page: number, pages: number): number {
  return pages > 0 && page > pages ? pages : page;
}

/** The rows of a page, counted from 1. */
export function pageRows<T>(rows: readonly T[], page: number, size = PAGE_SIZE): T[] {
  return rows.slice((page - 1) * size, page * size);
}

/** The positions of the first and last row shown, counted from 1. */
export function shownRange(page: number, rows: number, size = PAGE_SIZE): { first: number; last: number } {
  return { first: (page - 1) * size + 1, last: Math.min(page * size, rows) };
}
