import { describe, expect, test } from 'vitest';
import type { CreditNote, Expense, Invoice } from '../../lib/types';
import { forEachLimited, linesNeededForYear } from './vatData';

const inv = (id: string, invoice_date: string, status: Invoice['status'] = 'sent') => ({ id, invoice_date, status }) as Invoice;
const note = (id: string, credit_note_date: string, original_invoice_id: string, status: CreditNote['status'] = 'sent') =>
  ({ id, credit_note_date, original_invoice_id, status }) as CreditNote;
const exp = (id: string, date: string) => ({ id, date }) as Expense;

describe('linesNeededForYear', () => {
  const lists = {
    invoices: [inv('a', '2025-01-02'), inv('b', '2025-12-31', 'paid'), inv('c', '2025-03-01', 'draft'), inv('d', '2025-03-01', 'cancelled'), inv('old', '2024-11-01'), inv('older', '2023-01-01')],
    credit_notes: [note('n1', '2025-01-05', 'old'), note('n2', '2025-02-01', 'a', 'draft'), note('n3', '2024-12-01', 'older')],
    expenses: [exp('x', '2025-06-01'), exp('y', '2024-06-01')],
  };
  const none = { invoices: new Set<string>(), creditNotes: new Set<string>(), expenses: new Set<string>() };

  test('the issued documents of the year, and the invoices its sent credit notes credit', () => {
    expect(linesNeededForYear(lists, 2025, none)).toEqual({ invoiceIds: ['a', 'b', 'old'], creditNoteIds: ['n1'], expenseIds: ['x'] });
    expect(linesNeededForYear(lists, 2024, none)).toEqual({ invoiceIds: ['old', 'older'], creditNoteIds: ['n3'], expenseIds: ['y'] });
  });

  test('lines already loaded are not asked again', () => {
    const loaded = { invoices: new Set(['old', 'a']), creditNotes: new Set(['n1']), expenses: new Set<string>() };
    expect(linesNeededForYear(lists, 2025, loaded)).toEqual({ invoiceIds: ['b'], creditNoteIds: [], expenseIds: ['x'] });
  });
});

describe('forEachLimited', () => {
  test('runs every item with no more than the limit at a time', async () => {
    let running = 0;
    let peak = 0;
    const done: number[] = [];
    await forEachLimited([1, 2, 3, 4, 5, 6, 7], 3, async (n) => {
      peak = Math.max(peak, ++running);
      await new Promise((r) => setTimeout(r, 1));
      done.push(n);
      running--;
    });
    expect([peak, done.sort()]).toEqual([3, [1, 2, 3, 4, 5, 6, 7]]);
  });

  test('the first failure rejects and starts nothing further', async () => {
    const started: number[] = [];
    const run = forEachLimited([1, 2, 3, 4, 5], 1, async (n) => {
      started.push(n);
      if (n === 2) throw 'kapot';
    });
    await expect(run).rejects.toBe('kapot');
    expect(started).toEqual([1, 2]);
  });
});
