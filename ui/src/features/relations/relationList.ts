import { compareByCode, directionAfterClick, sortedCopy, type SortDirection } from '../../lib/listSort';
import { instantOf } from '../../lib/dates';
import { clampPage, pageCount, pageRows } from '../../lib/paging';
import type { Business } from '../../lib/types';

export type TypeFilter = 'all' | 'customers' | 'suppliers';
export type SortColumn = 'name' | 'kvk_number' | 'created_at' | 'is_active';

export interface SortState {
  column: SortColumn;
  direction: SortDirection;
}

/** Newest first, until the user picks another column. */
export const initialSort: SortState = { column: 'created_at', direction: 'desc' };

/** The search text is used as typed: not trimmed, only lower-cased. */
export function matchesSearch(business: Business, search: string): boolean {
  const needle = search.toLowerCase();
  if (business.name.toLowerCase().includes(needle)) return true;
  return !!business.kvk_number && business.kvk_number.toLowerCase().includes(needle);
}

export function matchesType(business: Business, filter: TypeFilter): boolean {
  if (filter === 'customers') return business.is_customer;
  if (filter === 'suppliers') return business.is_supplier;
  return true;
}

export function filterBusinesses(list: readonly Business[], search: string, filter: TypeFilter): Business[] {
  return list.filter((b) => matchesSearch(b, search) && matchesType(b, filter));
}

/** The current column flips its direction; another column sorts ascending. */
export function nextSort(current: SortState, column: SortColumn): SortState {
  return { column, direction: directionAfterClick(current.column === column, current.direction) };
}

type Key = number | string;

function sortKey(business: Business, column: SortColumn): Key {
  switch (column) {
    case 'created_at': {
      const t = instantOf(business.created_at);
      return Number.isNaN(t) ? Number.NEGATIVE_INFINITY : t;
    }
    case 'is_active':
      return business.is_active ? 1 : 0;
    case 'name':
      return business.name.toLowerCase();
    case 'kvk_number':
      return (business.kvk_number ?? '').toLowerCase();
  }
}

/** A stable sort: equal keys keep the order the list came in. */
export function sortBusinesses(list: readonly Business[], sort: SortState): Business[] {
  const keyed = list.map((b) => ({ b, key: sortKey(b, sort.column) }));
  return sortedCopy(keyed, sort.direction, (x, y) => compareByCode(x.key, y.key)).map((x) => x.b);
}

export interface RelationCounts {
  newThisMonth: number;
  activeCustomers: number;
  activeSuppliers: number;
}

/** The count cards, over every loaded relation; the month starts at local midnight of its first day. */
export function relationCounts(list: readonly Business[], now: Date): RelationCounts {
  const monthStart = new Date(now.getFullYear(), now.getMonth(), 1).getTime();
  return {
    newThisMonth: list.filter((b) => instantOf(b.created_at) >= monthStart).length,
    activeCustomers: list.filter((b) => b.is_customer && b.is_active).length,
    activeSuppliers: list.filter((b) => b.is_supplier && b.is_active).length,
  };
}

export interface ListPage<T> {
  page: number;
  pages: number;
  rows: T[];
}

/** At least one page; a page beyond the last shows the last. */
export function listPage<T>(rows: readonly T[], page: number): ListPage<T> {
  const pages = Math.max(1, pageCount(rows.length));
  const shown = clampPage(page, pages);
  return { page: shown, pages, rows: pageRows(rows, shown) };
}
