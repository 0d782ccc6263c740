// @vitest-environment jsdom
import type { Dispatch } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FrameAction } from '../../lib/navigation';
import type { Company, Expense } from '../../lib/types';
import { installBridge } from '../../test/fakeBridge';
import { byLabel, byText, click, passThrough, render, typeText, unmountAll } from '../../test/render';
import { ExpenseEditor } from './ExpenseEditor';
import { category, expense } from './testData';

// An expense stored without lines opens with one row derived from its totals;
// its stored amount and VAT are what a save keeps until the user changes a row.

const company = { id: 'c', currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' } as Company;
const stored = expense({ description: 'Oude bon', amount: 10000, vat_amount: 1500, category: 'Kantoorbenodigdheden' });

async function open(record: Expense) {
  const bridge = installBridge({
    get_company: company,
    get_businesses: [],
    get_expense_lines: [],
    get_expense_categories: [category('Kantoorbenodigdheden')],
    update_expense: null,
    update_expense_lines: null,
  });
  await render(<ExpenseEditor record={record} opened={1} dispatch={vi.fn() as unknown as Dispatch<FrameAction>} />);
  return bridge;
}

const typeNotes = (text: string) => typeText(document.getElementById('expense-notes') as HTMLTextAreaElement, text);

const writes = (bridge: Awaited<ReturnType<typeof open>>) => bridge.calls.filter((c) => c.name.startsWith('update_'));

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

describe('an expense stored without lines', () => {
  it('opens with its derived row, and a save of the notes alone keeps its amount and VAT', async () => {
    const bridge = await open(stored);
    expect((byLabel('Prijs per stuk regel 1') as HTMLInputElement).value).toBe('100,00');
    expect((byLabel('BTW regel 1') as HTMLSelectElement).value).toBe('9');

    await typeNotes('Nagekeken');
    await click(byText('button', 'Opslaan'));
    expect(writes(bridge).map((c) => c.name)).toEqual(['update_expense']);
    expect(writes(bridge)[0].args.expense).toMatchObject({ notes: 'Nagekeken', description: 'Oude bon', amount: 10000, vat_amount: 1500 });
  });

  it('takes its amount and VAT from its rows once the user changes them', async () => {
    const bridge = await open(stored);
    await passThrough(byLabel('Aantal regel 1') as HTMLInputElement, '2');
    await click(byText('button', 'Opslaan'));
    expect(writes(bridge).map((c) => c.name)).toEqual(['update_expense', 'update_expense_lines']);
    expect(writes(bridge)[0].args.expense).toMatchObject({ amount: 20000, vat_amount: 1800 });
    expect(writes(bridge)[1].args.lines).toEqual([
      { id: '', expense_id: 'e1', description: 'Oude bon', quantity: 2, unit_price: 10000, vat_rate: 9, total: 20000 },
    ]);

    // A later save of the notes alone keeps what the first one stored.
    await typeNotes('Nagekeken');
    await click(byText('button', 'Opslaan'));
    expect(writes(bridge).map((c) => c.name)).toEqual(['update_expense', 'update_expense_lines', 'update_expense']);
    expect(writes(bridge)[2].args.expense).toMatchObject({ notes: 'Nagekeken', amount: 20000, vat_amount: 1800 });
  });
});
