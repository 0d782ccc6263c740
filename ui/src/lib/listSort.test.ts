import { describe, expect, it } from 'vitest';
import { compareByCode, directionAfterClick, sortedCopy } from './listSort';

describe('list sorting', () => {
  it.each([
    // same column, direction before, after
    [true, 'asc', 'desc'],
    [true, 'desc', 'asc'],
    [false, 'asc', 'asc'],
    [false, 'desc', 'asc'],
  ] as const)('a click on the same column %s from %s sorts %s', (same, before, after) => {
    expect(directionAfterClick(same, before)).toBe(after);
  });

  it('keeps equal rows in the order they came in, both ways, and leaves the input as it was', () => {
    const rows = [
      { n: 2, id: 'a' },
      { n: 1, id: 'b' },
      { n: 2, id: 'c' },
    ];
    const byN = (x: { n: number }, y: { n: number }) => x.n - y.n;
    expect(sortedCopy(rows, 'asc', byN).map((r) => r.id)).toEqual(['b', 'a', 'c']);
    expect(sortedCopy(rows, 'desc', byN).map((r) => r.id)).toEqual(['a', 'c', 'b']);
    expect(rows.map((r) => r.id)).toEqual(['a', 'b', 'c']);
  });

  it('compares by character code, not by locale', () => {
    expect(['b', 'é', 'a', 'Z'].sort(compareByCode)).toEqual(['Z', 'a', 'b', 'é']);
    expect(compareByCode(3, 3)).toBe(0);
  });
});
