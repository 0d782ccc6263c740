// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Expense, ExpenseLine } from '../../lib/types';
import { testCompany } from '../../test/company';
import { installBridge } from '../../test/fakeBridge';
import { byText, click, render, settle, unmountAll } from '../../test/render';
import { ExpenseEditor } from './ExpenseEditor';
import { category, expense } from './testData';

// What only the mounted editor shows: a load that fails, and the receipts it
// copies into the data folder, which stay only when a saved expense refers to them.

const line: ExpenseLine = { id: 'l1', expense_id: 'e1', description: 'Papier', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 };
const stored = expense({ receipt_path: 'attachments/old.pdf' });

function answers(extra: Record<string, unknown> = {}) {
  let copies = 0;
  return installBridge({
    get_company: testCompany,
    get_businesses: [],
    get_expense_lines: [line],
    get_expense_categories: [category('Kantoorbenodigdheden')],
    dialog_open_file: '/home/me/bon.pdf',
    copy_attachment: () => `attachments/copy-${++copies}.pdf`,
    dialog_ask: true,
    update_expense: null,
    update_expense_lines: null,
    ...extra,
  });
}

async function open(record: Expense | null) {
  const dispatch = vi.fn();
  await render(<ExpenseEditor record={record} opened={1} dispatch={dispatch} />);
  return dispatch;
}

const addReceipt = () => click(byText('button', 'Bestand toevoegen'));
const removeReceipt = (name: string) => click(document.querySelector(`button[aria-label="Bijlage ${name} verwijderen"]`));
const deleted = (bridge: ReturnType<typeof installBridge>) =>
  bridge.calls.filter((c) => c.name === 'delete_attachment').map((c) => c.args.relativePath);

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(unmountAll);

describe('a failed load', () => {
  it.each([
    ['the lines of a stored expense', stored, 'get_expense_lines'],
    ['the company of a new expense', null, 'get_company'],
  ])('of %s shows the failure and Terug, and offers nothing that writes', async (_what, record, command) => {
    answers({ [command]: () => Promise.reject('malformed row') });
    const dispatch = await open(record);
    expect(byText('div', 'Laden mislukt. Probeer opnieuw.')).not.toBeNull();
    for (const label of ['Opslaan', 'Markeer betaald', 'Verwijderen', 'Bestand toevoegen']) expect(byText('button', label)).toBeNull();
    await click(byText('button', 'Terug'));
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: 'expense_editor' });
  });
});

describe('receipts copied during an edit', () => {
  it('one added and removed again before saving is deleted at once; the stored one stays', async () => {
    const bridge = answers({ get_expense_lines: [line] });
    await open(expense());
    await addReceipt();
    await removeReceipt('copy-1.pdf');
    expect(deleted(bridge)).toEqual(['attachments/copy-1.pdf']);
    // Replacing the stored receipt: the old one goes only with the save.
    unmountAll();
    const again = answers();
    await open(stored);
    await removeReceipt('old.pdf');
    await addReceipt();
    await removeReceipt('copy-1.pdf');
    await addReceipt();
    expect(deleted(again)).toEqual(['attachments/copy-1.pdf']);
    await click(byText('button', 'Opslaan'));
    expect(deleted(again)).toEqual(['attachments/copy-1.pdf', 'attachments/old.pdf']);
    unmountAll();
    await settle();
    expect(deleted(again)).toEqual(['attachments/copy-1.pdf', 'attachments/old.pdf']);
  });

  it('one added to an edit that is left unsaved is deleted; a saved one is kept', async () => {
    const bridge = answers();
    const dispatch = await open(null);
    await addReceipt();
    await click(byText('button', 'Terug'));
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: 'expense_editor' });
    expect(deleted(bridge)).toEqual([]);
    unmountAll();
    await settle();
    expect(deleted(bridge)).toEqual(['attachments/copy-1.pdf']);

    const again = answers();
    await open(expense());
    await addReceipt();
    await click(byText('button', 'Opslaan'));
    expect(again.calls.find((c) => c.name === 'update_expense')?.args.expense).toMatchObject({ receipt_path: 'attachments/copy-1.pdf' });
    unmountAll();
    await settle();
    expect(deleted(again)).toEqual([]);
  });

  it('a save that stored the expense but failed afterwards keeps its receipt', async () => {
    const bridge = answers({ update_expense_lines: () => Promise.reject('disk full') });
    await open(expense());
    await addReceipt();
    await click(byText('button', 'Opslaan'));
    expect(byText('div', 'Fout bij opslaan: disk full')).not.toBeNull();
    unmountAll();
    await settle();
    expect(deleted(bridge)).toEqual([]);
  });
});
