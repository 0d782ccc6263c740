// @vitest-environment jsdom
import { act, type ReactElement } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { ExpenseList } from '../features/expenses/ExpenseList';
import { expense } from '../features/expenses/testData';
import { InvoiceList } from '../features/invoices/InvoiceList';
import { OfferteList } from '../features/quotes/OfferteList';
import { RelationsPage } from '../features/relations/RelationsPage';
import { business, creditNote, invoice } from '../features/relations/testRecords';
import type { Offerte } from '../lib/types';
import { testCompany } from '../test/company';
import { installBridge } from '../test/fakeBridge';
import { byText, click, render, settle, unmountAll } from '../test/render';

// A row that opens its record on a click is a keyboard control too: a Tab
// stop that Enter and Space open, while a key or a click on one of its
// buttons does only that button's action.

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

const never = () => new Promise(() => {});
const offerte = {
  id: 'o1', offerte_number: 'OFF-2026-001', subject: 'Huisstijl', offerte_date: '2026-03-01', valid_until: '2026-03-31',
  status: 'concept', effective_status: 'concept', total: 1210, archived_at: null,
} as Offerte;
const invoiceLists = {
  get_invoices: [invoice({ status: 'sent' })],
  get_credit_notes: [creditNote({ status: 'draft' })],
  get_businesses: [business()],
};

type Dispatch = (action: unknown) => void;

test.each<[string, (d: Dispatch) => ReactElement, Record<string, unknown>, string, string, string, string?]>([
  ['relation', (d) => <RelationsPage dispatch={d} />, { get_businesses: [business()] }, 'Acme', 'business_detail', 'Verwijderen'],
  ['quote', (d) => <OfferteList dispatch={d} />, { get_offertes: [offerte] }, 'Huisstijl', 'offerte_editor', 'Dupliceren'],
  ['invoice', (d) => <InvoiceList dispatch={d} />, invoiceLists, 'INV-2026-0001', 'invoice_editor', 'Markeer als betaald'],
  ['credit note', (d) => <InvoiceList dispatch={d} />, invoiceLists, 'CN-2026-0001', 'credit_note_editor', 'Verwijderen', "Creditnota's (1)"],
  [
    'expense',
    (d) => <ExpenseList dispatch={d} />,
    { get_expenses: [expense()], get_expense_categories: [], get_company: testCompany },
    'Papier',
    'expense_editor',
    'Papier verwijderen',
  ],
])('a %s row: a Tab stop that Enter and Space open; its button acts alone; a double click opens once', async (_kind, screen, answers, text, opens, buttonLabel, tab) => {
  // Each row button asks a question or starts a command first, left unanswered here.
  const bridge = installBridge({ dialog_ask: never, duplicate_offerte: never, ...answers });
  const dispatch = vi.fn();
  await render(screen(dispatch));
  if (tab) await click(byText('button', tab));
  const row = [...document.querySelectorAll<HTMLTableRowElement>('tbody tr')].find((tr) => tr.textContent?.includes(text))!;
  expect(row).toBeDefined();
  const opened = () => dispatch.mock.calls.filter(([a]) => a.type === 'open' && a.screen === opens).length;
  const key = (target: HTMLElement, k: string) =>
    act(async () => {
      target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
    });
  const press = (target: HTMLElement, detail: number) =>
    act(async () => {
      target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail }));
    });

  expect(row.tabIndex).toBe(0);
  await act(async () => row.focus());
  expect(document.activeElement).toBe(row);
  await key(row, 'Enter');
  expect(opened()).toBe(1);
  await key(row, ' ');
  expect(opened()).toBe(2);
  await key(row, 'a');
  expect(opened()).toBe(2);

  // Enter on the button: its key, then the click (detail 0) that the key makes; then a click of the pointer.
  const button = row.querySelector<HTMLButtonElement>(`button[aria-label="${buttonLabel}"]`)!;
  const command = buttonLabel === 'Dupliceren' ? 'duplicate_offerte' : 'dialog_ask';
  await key(button, 'Enter');
  await press(button, 0);
  await settle();
  expect(bridge.names().filter((n) => n === command)).toHaveLength(1);
  await press(button, 1);
  expect(opened()).toBe(2);

  const cell = [...row.querySelectorAll('td')].find((td) => td.textContent?.includes(text))!;
  await press(cell, 1);
  await press(cell, 2);
  expect(opened()).toBe(3);
  expect(dispatch).toHaveBeenCalledTimes(3);
});
