// @vitest-environment jsdom
import { act, type ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { ExpenseCategoriesScreen } from '../features/expenses/ExpenseCategoriesScreen';
import { ExpenseEditor } from '../features/expenses/ExpenseEditor';
import { ExpenseList } from '../features/expenses/ExpenseList';
import { expense } from '../features/expenses/testData';
import { CreditNoteEditor } from '../features/invoices/CreditNoteEditor';
import { InvoiceEditor } from '../features/invoices/InvoiceEditor';
import { InvoiceList } from '../features/invoices/InvoiceList';
import { OfferteEditor } from '../features/quotes/OfferteEditor';
import { OfferteList } from '../features/quotes/OfferteList';
import { RelationsPage } from '../features/relations/RelationsPage';
import { business, invoice } from '../features/relations/testRecords';
import { oneAtATime } from '../lib/oneAtATime';
import { ScreenShownContext } from '../lib/screenShown';
import { ToastContext } from '../lib/toast';
import type { Company, ExpenseCategory, Offerte } from '../lib/types';
import { installBridge } from '../test/fakeBridge';
import { byText, render, settle, typeText, unmountAll } from '../test/render';

// A double click reaches a button twice while its question is still open or
// its command still runs: the second click must do nothing.

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

const never = () => new Promise(() => {});
const company = { id: 'c1', logo_path: null, currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' } as Company;
const offerte = {
  id: 'o1', company_id: 'c1', business_id: 'b1', offerte_number: 'OFF-2026-001', subject: 'Huisstijl', offerte_date: '2026-03-01',
  valid_until: '2026-03-31', status: 'concept', effective_status: 'concept', subtotal: 1000, vat_total: 210, total: 1210,
  invoice_id: null, notes: null, archived_at: null, created_at: '2026-03-01T10:00:00Z',
} as Offerte;
const category: ExpenseCategory = {
  id: 'cat1', company_id: 'c1', name: 'Reiskosten', description: null, is_vat_deductible: true, is_active: true, created_at: '2026-01-01',
};
const draft = invoice({ id: 'i1', invoice_number: 'INV-2026-0001', status: 'draft' });
const sent = invoice({ id: 'i2', invoice_number: 'INV-2026-0002', status: 'sent' });

function editor(record: typeof draft): ReactElement {
  return (
    <ToastContext.Provider value={() => {}}>
      <ScreenShownContext.Provider value>
        <InvoiceEditor record={record} opened={1} dispatch={vi.fn()} />
      </ScreenShownContext.Provider>
    </ToastContext.Provider>
  );
}

const lists = { get_invoices: [draft, sent], get_credit_notes: [], get_businesses: [business()], get_company: company, get_invoice_lines: [], get_offerte_for_invoice: null };

test.each([
  ['quotes list, "Dupliceren"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte], duplicate_offerte: never }, 'Dupliceren', 'duplicate_offerte'],
  ['quotes list, "Verwijderen"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte] }, 'Verwijderen', 'dialog_ask'],
  ['quotes list, "Archiveren"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte] }, 'Archiveren', 'dialog_ask'],
  ['invoices list, "Verwijderen"', <InvoiceList dispatch={vi.fn()} />, lists, 'Verwijderen', 'dialog_ask'],
  ['invoices list, "Markeer als betaald"', <InvoiceList dispatch={vi.fn()} />, lists, 'Markeer als betaald', 'dialog_ask'],
  ['expenses list, "Verwijderen"', <ExpenseList dispatch={vi.fn()} />, { get_expenses: [expense()], get_expense_categories: [], get_company: company }, 'Papier verwijderen', 'dialog_ask'],
  ['relations list, "Verwijderen"', <RelationsPage dispatch={vi.fn()} />, { get_businesses: [business()] }, 'Verwijderen', 'dialog_ask'],
  ['invoice editor, "Markeer als verzonden"', editor(draft), lists, 'Markeer als verzonden', 'dialog_ask'],
  ['invoice editor, "Verwijderen"', editor(draft), lists, 'Verwijderen', 'dialog_ask'],
  ['invoice editor, "Markeer betaald"', editor(sent), lists, 'Markeer betaald', 'dialog_ask'],
])('%s runs once for a double click', async (_name, screen, answers, label, command) => {
  // The question stays open: the user has not answered it yet.
  const bridge = installBridge({ dialog_ask: never, ...answers });
  await render(screen);
  await settle();
  const button = document.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`);
  expect(button).not.toBeNull();
  expect(button!.disabled).toBe(false);
  await act(async () => {
    button!.click();
    button!.click();
  });
  await settle();
  expect(bridge.names().filter((n) => n === command)).toHaveLength(1);
});

// A fast action is over, its guard released, before the second press of a
// double click lands on its screen, still shown: that press starts nothing.
// A key press (detail 0) and a later click of its own start it again.
const press = (button: HTMLElement, detail: number) =>
  act(async () => {
    button.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail }));
  });

test.each([
  ['quotes list, "Dupliceren"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte], duplicate_offerte: offerte }, 'Dupliceren', 'duplicate_offerte'],
  ['quotes list, "Verwijderen"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte] }, 'Verwijderen', 'delete_offerte'],
  ['invoices list, "Markeer als betaald"', <InvoiceList dispatch={vi.fn()} />, lists, 'Markeer als betaald', 'update_invoice_status'],
  ['expenses list, "Verwijderen"', <ExpenseList dispatch={vi.fn()} />, { get_expenses: [expense()], get_expense_categories: [], get_company: company }, 'Papier verwijderen', 'delete_expense'],
  ['relations list, "Verwijderen"', <RelationsPage dispatch={vi.fn()} />, { get_businesses: [business()] }, 'Verwijderen', 'delete_business'],
  ['invoice editor, "Verwijderen"', editor(draft), lists, 'Verwijderen', 'delete_invoice'],
])('%s: the second press of a double click starts nothing', async (_name, screen, answers, label, command) => {
  const bridge = installBridge({ dialog_ask: true, ...answers });
  await render(screen);
  await settle();
  const button = () => document.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
  const runs = () => bridge.names().filter((n) => n === command).length;
  for (const [detail, expected] of [[1, 1], [2, 1], [3, 1], [0, 2], [1, 3]]) {
    await press(button(), detail);
    await settle();
    expect(runs(), `after a press with detail ${detail}`).toBe(expected);
  }
});

// A removal moves the rows up, and an added line is one more: the second
// press of a double click on a line's button would remove the next line, or
// add a second one.
const shownFront = (screen: ReactElement) => (
  <ToastContext.Provider value={() => {}}>
    <ScreenShownContext.Provider value>{screen}</ScreenShownContext.Provider>
  </ToastContext.Provider>
);
const editorAnswers = { ...lists, get_offerte_defaults: { intro_text: null, outro_text: null }, get_expense_categories: [category] };
const invoiceLine = { id: 'l1', invoice_id: 'i2', description: 'Advies', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 };

test.each([
  ['invoice editor', <InvoiceEditor record={null} opened={1} dispatch={vi.fn()} />, (n: number) => `Verwijder regel ${n}`],
  ['credit note editor', <CreditNoteEditor record={{ invoice: sent, lines: [invoiceLine] }} opened={1} dispatch={vi.fn()} />, (n: number) => `Verwijder regel ${n}`],
  ['quote editor', <OfferteEditor record={null} opened={1} dispatch={vi.fn()} />, (n: number) => `Regel ${n} verwijderen`],
  ['expense editor', <ExpenseEditor record={null} opened={1} dispatch={vi.fn()} />, (n: number) => `Regel ${n} verwijderen`],
])('%s: a line is added or removed once for a double click', async (_name, screen, removeLabel) => {
  installBridge(editorAnswers);
  await render(shownFront(screen));
  await settle();
  const fields = () => [...document.querySelectorAll<HTMLTextAreaElement>('[aria-label^="Omschrijving regel"]')];
  const descriptions = () => fields().map((d) => d.value);
  const add = () => byText('button', 'Regel toevoegen')!;
  const remove = (n: number) => document.querySelector<HTMLButtonElement>(`button[aria-label="${removeLabel(n)}"]`)!;
  expect(descriptions()).toHaveLength(1);
  for (const [detail, count] of [[1, 2], [2, 2], [0, 3], [1, 4]]) {
    await press(add(), detail);
    expect(descriptions(), `lines after "Regel toevoegen" with detail ${detail}`).toHaveLength(count);
  }
  for (const [i, field] of fields().entries()) await typeText(field, ['een', 'twee', 'drie', 'vier'][i]);
  await press(remove(1), 1);
  await press(remove(1), 2);
  expect(descriptions()).toEqual(['twee', 'drie', 'vier']);
  await press(remove(1), 0);
  expect(descriptions()).toEqual(['drie', 'vier']);
});

// A double press on "Terug" closes the editor with its first press; the second
// lands on the list row beneath, which must not open it again.
test.each([
  ['quotes list', (d: () => void) => <OfferteList dispatch={d} />, { get_offertes: [offerte] }, 'Huisstijl'],
  ['invoices list', (d: () => void) => <InvoiceList dispatch={d} />, lists, 'INV-2026-0001'],
  ['expenses list', (d: () => void) => <ExpenseList dispatch={d} />, { get_expenses: [expense()], get_expense_categories: [], get_company: company }, 'Papier'],
  ['relations list', (d: () => void) => <RelationsPage dispatch={d} />, { get_businesses: [business()] }, business().name],
])('%s: a row opens on a press of its own, not on the second press of a double click', async (_name, screen, answers, text) => {
  installBridge(answers);
  const dispatch = vi.fn();
  await render(screen(dispatch));
  await settle();
  const cell = [...document.querySelectorAll<HTMLElement>('tr td')].find((td) => td.textContent?.includes(text));
  expect(cell).toBeDefined();
  await press(cell!, 2);
  expect(dispatch).not.toHaveBeenCalled();
  await press(cell!, 1);
  expect(dispatch).toHaveBeenCalledTimes(1);
});

// A retry that works after a refused row action: the failure is no longer shown.
test.each([
  ['quotes list, "Dupliceren"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte] }, 'Dupliceren', 'duplicate_offerte'],
  ['quotes list, "Archiveren"', <OfferteList dispatch={vi.fn()} />, { get_offertes: [offerte] }, 'Archiveren', 'archive_offerte'],
  ['invoices list, "Markeer als betaald"', <InvoiceList dispatch={vi.fn()} />, lists, 'Markeer als betaald', 'update_invoice_status'],
  ['expenses list, "Verwijderen"', <ExpenseList dispatch={vi.fn()} />, { get_expenses: [expense()], get_expense_categories: [], get_company: company }, 'Papier verwijderen', 'delete_expense'],
  ['expense categories, "Verwijderen"', <ExpenseCategoriesScreen record={null} opened={1} dispatch={vi.fn()} />, { get_company: company, get_expense_categories: [category] }, 'Reiskosten verwijderen', 'delete_expense_category'],
])('%s: a retry that works clears the failure shown', async (_name, screen, answers, label, command) => {
  let tries = 0;
  installBridge({ dialog_ask: true, ...answers, [command]: () => (++tries === 1 ? Promise.reject('database is locked') : null) });
  await render(screen);
  await settle();
  const button = () => document.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
  const alert = () => document.querySelector('[role="alert"]');
  await press(button(), 1);
  await settle();
  expect(alert()).not.toBeNull();
  await press(button(), 1);
  await settle();
  expect(tries).toBe(2);
  expect(alert()).toBeNull();
});

describe('one action at a time', () => {
  it('runs again once the first run has ended, also after a failure; other keys run meanwhile', async () => {
    const once = oneAtATime();
    const runs: string[] = [];
    let finish = () => {};
    const first = once('a', () => new Promise<void>((resolve) => (finish = resolve)).then(() => runs.push('a1')));
    void once('a', () => runs.push('a2'));
    await once('b', () => runs.push('b1'));
    finish();
    await first;
    await expect(once('a', () => Promise.reject(new Error('refused')))).rejects.toThrow('refused');
    await once('a', () => runs.push('a3'));
    expect(runs).toEqual(['b1', 'a1', 'a3']);
  });
});
