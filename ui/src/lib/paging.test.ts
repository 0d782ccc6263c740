import { describe, expect, it } from 'vitest';
import { clampPage, pageCount, pageRows, shownRange } from './paging';

describe('list paging', () => {
  it.each([
    // rows, current page, pages, page shown, first, last
    [0, 1, 0, 1, 1, 0],
    [10, 1, 1, 1, 1, 10],
    [11, 2, 2, 2, 11, 11],
    [25, 3, 3, 3, 21, 25],
    [20, 3, 2, 2, 11, 20],
  ])('%d rows on page %d', (rows, current, pages, shown, first, last) => {
    expect(pageCount(rows)).toBe(pages);
    const page = clampPage(current, pageCount(rows));
    expect(page).toBe(shown);
    expect(shownRange(page, rows)).toEqual({ first, last });
    const list = Array.from({ length: rows }, (_, i) => i + 1);
    expect(pageRows(list, page)).toEqual(list.slice(first - 1, last));
  });
});
