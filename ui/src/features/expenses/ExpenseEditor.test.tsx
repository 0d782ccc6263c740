// @vitest-environment jsdom
import { act, useState, type Dispatch } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { call, type CommandName } from '../../lib/commandTable';
import type { FrameAction } from '../../lib/navigation';
import type { Company, Expense, ExpenseLine } from '../../lib/types';
import { testCompany } from '../../test/company';
import { installBridge, listed } from '../../test/fakeBridge';
import { byLabel, byText, click, passThrough, render, settle, typeText, unmountAll } from '../../test/render';
import { ExpenseEditor } from './ExpenseEditor';
import { category, expense } from './testData';

// An expense stored without lines opens with one row derived from its totals;
// its stored amount and VAT are what a save keeps until the user changes a row.
// A load that fails offers nothing that writes, and the receipts the editor
// copies into the data folder stay only when a saved expense refers to them.

const company = { id: 'c', currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' } as Company;
const stored = expense({ description: 'Oude bon', amount: 10000, vat_amount: 1500, category: 'Kantoorbenodigdheden' });

async function open(record: Expense | null, answers: Parameters<typeof installBridge>[0] = {}) {
  const bridge = installBridge({
    get_company: company,
    get_businesses: [],
    get_expense_lines: [],
    get_expense_categories: [category('Kantoorbenodigdheden')],
    update_expense: null,
    ...answers,
  });
  const handed = record && (await listed(record));
  await render(<ExpenseEditor record={handed} opened={1} dispatch={vi.fn() as unknown as Dispatch<FrameAction>} />);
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
    expect(writes(bridge)[0].args).not.toHaveProperty('lines');
  });

  it('takes its amount and VAT from its rows once the user changes them', async () => {
    const bridge = await open(stored);
    await passThrough(byLabel('Aantal regel 1') as HTMLInputElement, '2');
    await click(byText('button', 'Opslaan'));
    // One command stores the amounts with their lines.
    expect(writes(bridge).map((c) => c.name)).toEqual(['update_expense']);
    expect(writes(bridge)[0].args.expense).toMatchObject({ amount: 20000, vat_amount: 1800 });
    expect(writes(bridge)[0].args.lines).toEqual([
      { id: '', expense_id: 'e1', description: 'Oude bon', quantity: 2, unit_price: 10000, vat_rate: 9, total: 20000 },
    ]);

    // A later save of the notes alone keeps what the first one stored.
    await typeNotes('Nagekeken');
    await click(byText('button', 'Opslaan'));
    expect(writes(bridge).map((c) => c.name)).toEqual(['update_expense', 'update_expense']);
    expect(writes(bridge)[1].args.expense).toMatchObject({ notes: 'Nagekeken', amount: 20000, vat_amount: 1800 });
    expect(writes(bridge)[1].args).not.toHaveProperty('lines');
  });
});

describe('"Markeer betaald" with unsaved input', () => {
  it('stores the change and the payment as one save: an end as it begins refuses neither', async () => {
    const bridge = await open(stored, { dialog_ask: true, get_expenses: [stored] });
    await typeNotes('Contant betaald');
    bridge.endOnceBegun();
    await click(byText('button', 'Markeer betaald'));
    expect(bridge.names().filter((n) => n === 'update_expense' || n === 'mark_expense_as_paid')).toEqual(['update_expense', 'mark_expense_as_paid']);
    expect(writes(bridge)[0].args.expense).toMatchObject({ notes: 'Contant betaald' });
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
  });
});

it('reads its totals as "Subtotaal:", "BTW:" and "Totaal:"', async () => {
  await open(stored);
  const amountBeside = (label: string) => byText('span', label)?.nextElementSibling?.textContent;
  expect([amountBeside('Subtotaal:'), amountBeside('BTW:'), amountBeside('Totaal:')]).toEqual(['€ 100,00', '€ 9,00', '€ 109,00']);
});

describe('"Terug" on a new expense', () => {
  it.each([
    ['nothing', false, async () => {}],
    ['a line description', true, () => typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Papier')],
    ['notes', true, () => typeNotes('Bon volgt')],
    ['a changed date', true, () => passThrough(document.getElementById('expense-date') as HTMLInputElement, '2026-01-02')],
  ])('with %s typed or chosen, asks before leaving: %s', async (_, asks, enter) => {
    const dispatch = vi.fn();
    const bridge = installBridge({ get_company: company, get_businesses: [], get_expense_categories: [], dialog_ask: false });
    await render(<ExpenseEditor record={null} opened={1} dispatch={dispatch} />);
    await enter();
    await click(byText('button', 'Terug'));
    expect(bridge.names().includes('dialog_ask')).toBe(asks);
    expect(dispatch.mock.calls.length === 0).toBe(asks);
  });
});

describe('the date field', () => {
  const date = () => document.getElementById('expense-date') as HTMLInputElement;

  it.each([
    ['', 'Vul een datum in bij Datum.'],
    ['1899-12-31', 'Datum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
  ])('given %j refuses before any command of a save runs', async (typed, refusal) => {
    const bridge = await open(stored);
    await passThrough(date(), typed);
    await click(byText('button', 'Opslaan'));
    expect(document.body.textContent).toContain(refusal);
    expect(writes(bridge)).toEqual([]);
  });

  it('of a new expense with a line keeps Opslaan disabled while it is empty, saying which field waits', async () => {
    const bridge = await open(null);
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Papier');
    await passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement, '10');
    const save = () => byText('button', 'Opslaan') as HTMLButtonElement;
    expect(save().disabled).toBe(false);
    await passThrough(date(), '');
    expect(save().disabled).toBe(true);
    expect(save().title).toBe('Vul een datum in bij Datum.');
    expect(bridge.names()).not.toContain('create_expense_with_lines');
  });

  it('reads a two-digit year as 20yy and stores that', async () => {
    const bridge = await open(stored);
    await passThrough(date(), '15-12-26');
    expect(date().value).toBe('15-12-2026');
    await click(byText('button', 'Opslaan'));
    expect(writes(bridge)[0].args.expense).toMatchObject({ date: '2026-12-15' });
  });
});

const line: ExpenseLine = { id: 'l1', expense_id: 'e1', description: 'Papier', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 };
const withReceipt = expense({ receipt_path: 'attachments/old.pdf' });

function receiptAnswers(extra: Record<string, unknown> = {}) {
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
    ...extra,
  });
}

async function openEditor(record: Expense | null) {
  const dispatch = vi.fn();
  const handed = record && (await listed(record));
  await render(<ExpenseEditor record={handed} opened={1} dispatch={dispatch} />);
  return dispatch;
}

const addReceipt = () => click(byText('button', 'Bestand toevoegen'));
const removeReceipt = (name: string) => click(document.querySelector(`button[aria-label="Bijlage ${name} verwijderen"]`));
const deleted = (bridge: ReturnType<typeof installBridge>) =>
  bridge.calls.filter((c) => c.name === 'delete_attachment').map((c) => c.args.relativePath);


describe('opened from the expense list after a write', () => {
  it.each([
    ['the settings', 'update_company', null],
    ['another expense', 'mark_expense_as_paid', { expenseId: 'e1' }],
  ])('of %s reads the expense anew only when that write may have changed it, and then that one alone', async (_, write, read) => {
    const bridge = receiptAnswers({ get_expenses: [stored], [write]: null });
    const handed = await listed(stored, 'get_expenses');
    await call(write as CommandName, {} as never);
    await render(<ExpenseEditor record={handed} opened={1} dispatch={vi.fn()} />);
    expect(bridge.calls.filter((c) => c.name === 'get_expenses').map((c) => c.args)).toEqual(read ? [read] : []);
    expect(byText('h1', 'Uitgave Bewerken')).not.toBeNull();
  });
});

describe('a failed load', () => {
  it.each([
    ['the lines of a stored expense', withReceipt, 'get_expense_lines'],
    ['the company of a new expense', null, 'get_company'],
  ])('of %s shows the failure and Terug, and offers nothing that writes', async (_what, record, command) => {
    receiptAnswers({ [command]: () => Promise.reject('malformed row') });
    const dispatch = await openEditor(record);
    expect(byText('div', 'Laden mislukt. Probeer opnieuw.')).not.toBeNull();
    for (const label of ['Opslaan', 'Markeer betaald', 'Verwijderen', 'Bestand toevoegen']) expect(byText('button', label)).toBeNull();
    await click(byText('button', 'Terug'));
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: 'expense_editor' });
  });
});

describe('receipts copied during an edit', () => {
  it('one added and removed again before saving is deleted at once; the stored one stays', async () => {
    const bridge = receiptAnswers({ get_expense_lines: [line] });
    await openEditor(expense());
    await addReceipt();
    await removeReceipt('copy-1.pdf');
    expect(deleted(bridge)).toEqual(['attachments/copy-1.pdf']);
    // Replacing the stored receipt: the old one goes only with the save.
    unmountAll();
    const again = receiptAnswers();
    await openEditor(withReceipt);
    await removeReceipt('old.pdf');
    await addReceipt();
    await removeReceipt('copy-1.pdf');
    await addReceipt();
    expect(deleted(again)).toEqual(['attachments/copy-1.pdf']);
    await click(byText('button', 'Opslaan'));
    expect(deleted(again)).toEqual(['attachments/copy-1.pdf', 'attachments/old.pdf']);
    // As soon as the save is stored: not behind the lines read back.
    const names = again.names();
    expect(names.slice(names.indexOf('update_expense'))).toEqual(['update_expense', 'delete_attachment', 'get_expense_lines']);
    unmountAll();
    await settle();
    expect(deleted(again)).toEqual(['attachments/copy-1.pdf', 'attachments/old.pdf']);
  });

  it('one added to an edit that is left unsaved is deleted; a saved one is kept', async () => {
    const bridge = receiptAnswers();
    const dispatch = await openEditor(null);
    await addReceipt();
    await click(byText('button', 'Terug'));
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: 'expense_editor' });
    expect(deleted(bridge)).toEqual([]);
    unmountAll();
    await settle();
    expect(deleted(bridge)).toEqual(['attachments/copy-1.pdf']);

    const again = receiptAnswers();
    await openEditor(expense());
    await addReceipt();
    await click(byText('button', 'Opslaan'));
    expect(again.calls.find((c) => c.name === 'update_expense')?.args.expense).toMatchObject({ receipt_path: 'attachments/copy-1.pdf' });
    unmountAll();
    await settle();
    expect(deleted(again)).toEqual([]);
  });

  it('a save that stored the expense but failed afterwards keeps its receipt', async () => {
    let reads = 0;
    // The lines read back after the stored header fail.
    const bridge = receiptAnswers({ get_expense_lines: () => (++reads === 1 ? [line] : Promise.reject('disk full')) });
    await openEditor(expense());
    await addReceipt();
    await click(byText('button', 'Opslaan'));
    expect(byText('div', 'Fout bij opslaan: disk full')).not.toBeNull();
    unmountAll();
    await settle();
    expect(deleted(bridge)).toEqual([]);
  });
});

describe('a receipt still being copied', () => {
  // The copy answers when the test says so: with its path, or with a failure.
  function slowCopy() {
    const copy = { done: (_: string | Error) => {} };
    const bridge = receiptAnswers({
      copy_attachment: () =>
        new Promise((resolve, reject) => (copy.done = (answer) => (answer instanceof Error ? reject(answer.message) : resolve(answer)))),
      create_expense_with_lines: (args: Record<string, unknown>) => ({ ...(args.request as { expense: Expense }).expense, id: 'e9' }),
    });
    return { bridge, copy };
  }
  const fill = async () => {
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Papier');
    await passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement, '12');
  };
  const stores = (bridge: ReturnType<typeof installBridge>) =>
    bridge.calls.filter((c) => c.name === 'create_expense_with_lines' || c.name === 'update_expense');

  it.each([
    ['a new expense', null, 'create_expense_with_lines'],
    ['a stored one', expense(), 'update_expense'],
  ])('is shown under way, and "Opslaan" on %s waits for it and stores the expense with it', async (_, record, command) => {
    const { bridge, copy } = slowCopy();
    await openEditor(record);
    await fill();
    await addReceipt();
    expect(byText('span', 'bon.pdf wordt gekopieerd...')).not.toBeNull();
    expect(byText('button', 'Bestand toevoegen')).toBeNull();
    await click(byText('button', 'Opslaan'));
    expect(stores(bridge)).toEqual([]);

    await act(async () => copy.done('attachments/big.pdf'));
    await settle();
    expect(stores(bridge).map((c) => c.name)).toEqual([command]);
    const sent = command === 'update_expense' ? stores(bridge)[0].args.expense : (stores(bridge)[0].args.request as { expense: Expense }).expense;
    expect(sent).toMatchObject({ receipt_path: 'attachments/big.pdf' });
    expect(byText('span', 'bon.pdf wordt gekopieerd...')).toBeNull();
    expect((byText('button', 'Opslaan') as HTMLButtonElement).disabled).toBe(true);
    unmountAll();
    await settle();
    expect(deleted(bridge)).toEqual([]);
  });

  it('that fails stops the waiting save, which stores nothing, and the form says why', async () => {
    const { bridge, copy } = slowCopy();
    await openEditor(null);
    await fill();
    await addReceipt();
    await click(byText('button', 'Opslaan'));
    await act(async () => copy.done(new Error('Ledgrin wordt afgesloten.')));
    await settle();
    expect(stores(bridge)).toEqual([]);
    expect(byText('div', 'Fout bij kopiëren van bestand: Ledgrin wordt afgesloten.')).not.toBeNull();
    // Saved knowingly without it, the next press stores the expense.
    await click(byText('button', 'Opslaan'));
    expect(stores(bridge)).toHaveLength(1);
  });
});

describe('a save of a new expense answered after the menu opened another new one', () => {
  it('leaves the new form as it is, keeps the receipt the save stored, and the next save makes a second expense', async () => {
    let answer = () => {};
    let made = 0;
    const bridge = receiptAnswers({
      create_expense_with_lines: () =>
        new Promise<Expense>((resolve) => (answer = () => resolve(expense({ id: `e${++made}`, receipt_path: 'attachments/copy-1.pdf' })))),
    });
    const dispatch = vi.fn();
    let openNew = () => {};
    function Frame() {
      const [opened, setOpened] = useState(1);
      openNew = () => setOpened((n) => n + 1);
      return <ExpenseEditor record={null} opened={opened} dispatch={dispatch} />;
    }
    const root = await render(<Frame />);
    const fill = async (description: string) => {
      await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, description);
      await passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement, '12');
    };
    await fill('Papier');
    await addReceipt();
    await click(byText('button', 'Opslaan'));
    expect(bridge.names()).toContain('create_expense_with_lines');

    await act(async () => openNew());
    await settle();
    await act(async () => answer());
    await settle();
    expect(root.querySelector('h1')?.textContent).toBe('Nieuwe Uitgave');
    expect((byLabel('Omschrijving regel 1') as HTMLInputElement).value).toBe('');
    expect(document.body.textContent).not.toContain('copy-1.pdf');
    expect(dispatch).toHaveBeenCalledWith({ type: 'saved', screen: 'expense_editor' });
    // The new opening let go of the receipts copied for the first form, but not of the one its save stored.
    expect(deleted(bridge)).toEqual([]);

    await fill('Inkt');
    await click(byText('button', 'Opslaan'));
    await act(async () => answer());
    await settle();
    expect(bridge.names().filter((n) => n === 'create_expense_with_lines' || n === 'update_expense')).toEqual([
      'create_expense_with_lines',
      'create_expense_with_lines',
    ]);
    expect(root.querySelector('h1')?.textContent).toBe('Uitgave Bewerken');
  });
});

describe('an action answered after the menu opened a new expense', () => {
  it.each([
    ['Verwijderen', 'delete_expense', null],
    ['Markeer betaald', 'mark_expense_as_paid', null],
    // A receipt copied for the form that went belongs to no expense.
    ['Bestand toevoegen', 'copy_attachment', 'attachments/late.pdf'],
  ])('"%s" leaves the new form as it is', async (button, command, answered) => {
    let answer = () => {};
    const bridge = receiptAnswers({
      get_expenses: [expense()],
      [command]: () => new Promise((resolve) => (answer = () => resolve(answered))),
    });
    const dispatch = vi.fn();
    const handed = await listed(expense());
    let openNew = () => {};
    function Frame() {
      const [opened, setOpened] = useState(1);
      const [record, setRecord] = useState<Expense | null>(handed);
      openNew = () => {
        setRecord(null);
        setOpened((n) => n + 1);
      };
      return <ExpenseEditor record={record} opened={opened} dispatch={dispatch} />;
    }
    const root = await render(<Frame />);
    await click(byText('button', button));
    expect(bridge.names()).toContain(command);

    await act(async () => openNew());
    await settle();
    await typeNotes('Tweede');
    const reads = bridge.names().length;
    await act(async () => answer());
    await settle();

    expect(root.querySelector('h1')?.textContent).toBe('Nieuwe Uitgave');
    expect((document.getElementById('expense-notes') as HTMLTextAreaElement).value).toBe('Tweede');
    expect(document.body.textContent).not.toContain('late.pdf');
    expect(bridge.names().slice(reads)).not.toContain('get_expense_lines');
    expect(dispatch).not.toHaveBeenCalledWith({ type: 'close', screen: 'expense_editor' });
    expect(deleted(bridge)).toEqual(answered ? [answered] : []);
  });
});
