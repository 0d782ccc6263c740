import { compareByCode, directionAfterClick, sortedCopy, type SortDirection } from '../../lib/listSort';
import type { Offerte, OfferteEffectiveStatus } from '../../lib/types';

// The quotes list's rules: which quotes a search and status choice show, in
// which order, and the counts over the quotes that are not archived.

export type StatusFilter = 'all' | OfferteEffectiveStatus | 'archived';

export const statusFilterOptions: readonly { value: StatusFilter; label: string }[] = [
  { value: 'all', label: 'Alle statussen' },
  { value: 'concept', label: 'Concept' },
  { value: 'verstuurd', label: 'Verstuurd' },
  { value: 'geaccepteerd', label: 'Geaccepteerd' },
  { value: 'afgewezen', label: 'Afgewezen' },
  { value: 'verlopen', label: 'Verlopen' },
  { value: 'archived', label: 'Gearchiveerd' },
];

export type SortKey = 'offerte_number' | 'subject' | 'offerte_date' | 'valid_until' | 'total' | 'effective_status';
export interface Sort {
  key: SortKey;
  direction: SortDirection;
}

export const initialSort: Sort = { key: 'offerte_date', direction: 'desc' };

/** The quotes a search text and status choice show, in the loaded order. */
export function filterOffertes(offertes: readonly Offerte[], search: string, status: StatusFilter): Offerte[] {
  const needle = search.toLowerCase();
  return offertes.filter((o) => {
    const found =
      needle === '' ||
      o.offerte_number.toLowerCase().includes(needle) ||
      (o.subject ?? '').toLowerCase().includes(needle);
    if (!found) return false;
    if (status === 'archived') return o.archived_at !== null;
    if (o.archived_at !== null) return false;
    return status === 'all' || o.effective_status === status;
  });
}

function dateValue(text: string): number {
  const time = Date.parse(text);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

function compare(a: Offerte, b: Offerte, key: SortKey): number {
  switch (key) {
    case 'offerte_date':
    case 'valid_until':
      return dateValue(a[key]) - dateValue(b[key]);
    case 'total':
      return a.total - b.total;
    default:
      return compareByCode((a[key] ?? '').toLowerCase(), (b[key] ?? '').toLowerCase());
  }
}

/** Sorted copy; equal values keep their order. */
export function sortOffertes(offertes: readonly Offerte[], sort: Sort): Offerte[] {
  return sortedCopy(offertes, sort.direction, (a, b) => compare(a, b, sort.key));
}

/** A click on a column header: the current column turns around, another sorts ascending. */
export function nextSort(sort: Sort, key: SortKey): Sort {
  return { key, direction: directionAfterClick(sort.key === key, sort.direction) };
}

export interface OfferteCounts {
  total: number;
  concept: number;
  verstuurd: number;
  geaccepteerd: number;
  verlopen: number;
}

/** The count cards: every quote that is not archived, and those by effective status. */
export function countOffertes(offertes: readonly Offerte[]): OfferteCounts {
  const counts: OfferteCounts = { total: 0, concept: 0, verstuurd: 0, geaccepteerd: 0, verlopen: 0 };
  for (const o of offertes) {
    if (o.archived_at !== null) continue;
    counts.total += 1;
    if (o.effective_status !== 'afgewezen') counts[o.effective_status] += 1;
  }
  return counts;
}
