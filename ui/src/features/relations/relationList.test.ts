import { describe, expect, it } from 'vitest';
import {
  filterBusinesses,
  initialSort,
  listPage,
  nextSort,
  relationCounts,
  sortBusinesses,
  type SortState,
} from './relationList';
import { business } from './testRecords';

const names = (list: { name: string }[]) => list.map((b) => b.name);

describe('search and type filter', () => {
  const list = [
    business({ id: '1', name: 'Bakker BV', kvk_number: '12345678', is_customer: true }),
    business({ id: '2', name: 'Drukkerij Noord', kvk_number: null, is_customer: false, is_supplier: true }),
    business({ id: '3', name: 'Beide', is_customer: true, is_supplier: true }),
    business({ id: '4', name: 'Geen type', is_customer: false, is_supplier: false }),
  ];

  it.each([
    ['', 'all', ['Bakker BV', 'Drukkerij Noord', 'Beide', 'Geen type']],
    ['bakker', 'all', ['Bakker BV']],
    ['DRUK', 'all', ['Drukkerij Noord']],
    ['4567', 'all', ['Bakker BV']],
    [' noord', 'all', ['Drukkerij Noord']],
    [' bakker', 'all', []],
    ['', 'customers', ['Bakker BV', 'Beide']],
    ['', 'suppliers', ['Drukkerij Noord', 'Beide']],
    ['b', 'suppliers', ['Beide']],
  ] as const)('search %j with filter %s', (search, filter, expected) => {
    expect(names(filterBusinesses(list, search, filter))).toEqual(expected);
  });
});

describe('sorting', () => {
  // In the order the command answers: by name.
  const list = [
    business({ id: '1', name: 'alfa', kvk_number: '30000000', created_at: '2026-02-01T10:00:00Z' }),
    business({ id: '2', name: 'Beta', kvk_number: null, created_at: '2026-03-01T10:00:00Z' }),
    business({ id: '3', name: 'Zulu', kvk_number: '10000000', created_at: '2026-02-01T10:00:00Z' }),
    business({ id: '4', name: 'charlie', kvk_number: '20000000', created_at: '2026-01-15 08:00:00' }),
  ];
  const sorted = (sort: SortState) => names(sortBusinesses(list, sort));

  it.each([
    [initialSort, ['Beta', 'alfa', 'Zulu', 'charlie']],
    [{ column: 'created_at', direction: 'asc' }, ['charlie', 'alfa', 'Zulu', 'Beta']],
    [{ column: 'name', direction: 'asc' }, ['alfa', 'Beta', 'charlie', 'Zulu']],
    [{ column: 'name', direction: 'desc' }, ['Zulu', 'charlie', 'Beta', 'alfa']],
    [{ column: 'kvk_number', direction: 'asc' }, ['Beta', 'Zulu', 'charlie', 'alfa']],
    [{ column: 'is_active', direction: 'desc' }, ['alfa', 'Beta', 'Zulu', 'charlie']],
  ] as const)('%j', (sort, expected) => {
    expect(sorted(sort)).toEqual(expected);
  });

  it('orders by character code, not by locale', () => {
    const accented = [business({ name: 'éclair' }), business({ name: 'zeta' })];
    expect(names(sortBusinesses(accented, { column: 'name', direction: 'asc' }))).toEqual(['zeta', 'éclair']);
  });

  it.each([
    [initialSort, 'name', { column: 'name', direction: 'asc' }],
    [{ column: 'name', direction: 'asc' }, 'name', { column: 'name', direction: 'desc' }],
    [{ column: 'name', direction: 'desc' }, 'kvk_number', { column: 'kvk_number', direction: 'asc' }],
    [initialSort, 'created_at', { column: 'created_at', direction: 'asc' }],
  ] as const)('from %j a click on %s gives %j', (current, column, expected) => {
    expect(nextSort(current, column)).toEqual(expected);
  });
});

describe('count cards', () => {
  it('counts over every loaded relation', () => {
    const now = new Date(2026, 11, 15, 12);
    const monthStart = new Date(2026, 11, 1).getTime();
    const list = [
      business({ created_at: new Date(monthStart).toISOString() }),
      business({ created_at: new Date(monthStart - 1000).toISOString(), is_supplier: true }),
      business({ created_at: '2026-12-14T09:00:00Z', is_customer: false, is_supplier: true }),
      business({ created_at: '2026-01-01T00:00:00Z', is_active: false }),
    ];
    expect(relationCounts(list, now)).toEqual({ newThisMonth: 2, activeCustomers: 2, activeSuppliers: 2 });
    expect(relationCounts([], now)).toEqual({ newThisMonth: 0, activeCustomers: 0, activeSuppliers: 0 });
  });
});

describe('paging', () => {
  const rows = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

  it.each([
    [0, 1, { page: 1, pages: 1, first: undefined, count: 0 }],
    [10, 1, { page: 1, pages: 1, first: 1, count: 10 }],
    [11, 2, { page: 2, pages: 2, first: 11, count: 1 }],
    [25, 3, { page: 3, pages: 3, first: 21, count: 5 }],
    // a page that no longer exists (the last row of it deleted) shows the last page
    [20, 3, { page: 2, pages: 2, first: 11, count: 10 }],
  ])('%i rows on page %i', (n, page, expected) => {
    const shown = listPage(rows(n), page);
    expect({ page: shown.page, pages: shown.pages, first: shown.rows[0], count: shown.rows.length }).toEqual(expected);
  });
});
