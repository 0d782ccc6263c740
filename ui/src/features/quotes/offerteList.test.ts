import { describe, expect, it } from 'vitest';
import { clampPage, pageCount, pageRows } from '../../lib/paging';
import type { Offerte, OfferteEffectiveStatus } from '../../lib/types';
import { countOffertes, filterOffertes, initialSort, nextSort, sortOffertes, type Sort, type StatusFilter } from './offerteList';

function quote(
  offerte_number: string,
  effective_status: OfferteEffectiveStatus,
  extra: Partial<Offerte> = {},
): Offerte {
  return {
    id: offerte_number,
    offerte_number,
    effective_status,
    status: effective_status === 'verlopen' ? 'verstuurd' : effective_status,
    subject: null,
    offerte_date: '2026-01-01',
    valid_until: '2026-01-31',
    total: 0,
    archived_at: null,
    ...extra,
  } as Offerte;
}

// In the order get_offertes answers: newest quote date first.
const list = [
  quote('OFF-2026-005', 'concept', { subject: 'Website Vrylo', offerte_date: '2026-03-01', total: 5000 }),
  quote('OFF-2026-004', 'verstuurd', { subject: 'Logo', offerte_date: '2026-02-20', total: 12100 }),
  quote('OFF-2026-003', 'verlopen', { offerte_date: '2026-02-01', valid_until: '2026-02-15', total: 800 }),
  quote('OFF-2026-002', 'geaccepteerd', { subject: 'hosting', offerte_date: '2026-01-15', total: 5000 }),
  quote('OFF-2026-001', 'afgewezen', { subject: 'Drukwerk', offerte_date: '2026-01-02', archived_at: '2026-02-01T10:00:00Z' }),
  quote('OFF-2025-009', 'concept', { subject: 'Archief website', offerte_date: '2025-12-01', archived_at: '2026-01-05T10:00:00Z' }),
];
const numbers = (rows: Offerte[]) => rows.map((o) => o.offerte_number.slice(4));

describe('quotes list filter', () => {
  it.each<[string, StatusFilter, string[]]>([
    ['', 'all', ['2026-005', '2026-004', '2026-003', '2026-002']],
    ['', 'concept', ['2026-005']],
    ['', 'verlopen', ['2026-003']],
    ['', 'afgewezen', []],
    ['', 'archived', ['2026-001', '2025-009']],
    ['WEBSITE', 'all', ['2026-005']],
    ['website', 'archived', ['2025-009']],
    ['2026-00', 'all', ['2026-005', '2026-004', '2026-003', '2026-002']],
    ['host', 'geaccepteerd', ['2026-002']],
    ['vrylo bv', 'all', []],
  ])('search %j with status %s', (search, status, expected) => {
    expect(numbers(filterOffertes(list, search, status))).toEqual(expected);
  });

  it('counts the quotes that are not archived, by effective status', () => {
    expect(countOffertes(list)).toEqual({ total: 4, concept: 1, verstuurd: 1, geaccepteerd: 1, verlopen: 1 });
  });
});

describe('quotes list sort', () => {
  const shown = filterOffertes(list, '', 'all');

  it.each<[Sort, string[]]>([
    [initialSort, ['2026-005', '2026-004', '2026-003', '2026-002']],
    [{ key: 'offerte_number', direction: 'asc' }, ['2026-002', '2026-003', '2026-004', '2026-005']],
    // No subject sorts as empty text; upper and lower case alike.
    [{ key: 'subject', direction: 'asc' }, ['2026-003', '2026-002', '2026-004', '2026-005']],
    // Equal totals keep the loaded order in both directions.
    [{ key: 'total', direction: 'asc' }, ['2026-003', '2026-005', '2026-002', '2026-004']],
    [{ key: 'total', direction: 'desc' }, ['2026-004', '2026-005', '2026-002', '2026-003']],
    [{ key: 'valid_until', direction: 'asc' }, ['2026-005', '2026-004', '2026-002', '2026-003']],
    // By the status keys, not their labels.
    [{ key: 'effective_status', direction: 'asc' }, ['2026-005', '2026-002', '2026-003', '2026-004']],
  ])('%o', (sort, expected) => {
    expect(numbers(sortOffertes(shown, sort))).toEqual(expected);
  });

  it('a header click turns the current column around, another column sorts ascending', () => {
    expect(nextSort(initialSort, 'offerte_date')).toEqual({ key: 'offerte_date', direction: 'asc' });
    expect(nextSort({ key: 'total', direction: 'asc' }, 'total')).toEqual({ key: 'total', direction: 'desc' });
    expect(nextSort({ key: 'total', direction: 'desc' }, 'subject')).toEqual({ key: 'subject', direction: 'asc' });
  });
});

describe('quotes list paging', () => {
  const many = Array.from({ length: 11 }, (_, i) => quote(`OFF-2026-${String(11 - i).padStart(3, '0')}`, 'concept'));

  it('shows ten rows a page and falls back to the last page when the list shrinks', () => {
    expect(numbers(pageRows(sortOffertes(many, initialSort), 2))).toEqual(['2026-001']);
    const afterDelete = many.slice(0, 10);
    expect(clampPage(2, pageCount(afterDelete.length))).toBe(1);
    expect(clampPage(1, pageCount(0))).toBe(1);
  });
});
