// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byTestId, render, settle, unmountAll } from '../../test/render';
import { BusinessDetail } from './BusinessDetail';
import { business, contact } from './testRecords';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

test('invoices that fail to load show as not loaded, not as a relation without invoices', async () => {
  const broken = () => Promise.reject('database disk image is malformed');
  installBridge({ get_businesses: [business()], get_invoices: broken, get_credit_notes: [], get_business_contacts: [] });
  await render(<BusinessDetail record={business()} dispatch={vi.fn()} />);
  for (let i = 0; i < 3; i++) await settle();
  expect(byTestId('relation-invoiced')?.textContent).toBe('Totaal Gefactureerd (YTD)—');
  expect(byTestId('relation-outstanding')?.textContent).toBe('Openstaand Saldo—');
  const text = document.body.textContent ?? '';
  expect(text).toContain('Niet geladen');
  expect(text).not.toContain('Geen facturen');
  expect(text).toContain('Geen contactpersonen');
});

test("a contact's row is a Tab stop that Enter opens; Enter on its \"Bewerken\" opens only the editor", async () => {
  installBridge({ get_businesses: [business()], get_invoices: [], get_credit_notes: [], get_business_contacts: [contact()] });
  const dispatch = vi.fn();
  await render(<BusinessDetail record={business()} dispatch={dispatch} />);
  for (let i = 0; i < 3; i++) await settle();
  const row = document.querySelector<HTMLLIElement>('li[tabindex="0"]')!;
  expect(row).not.toBeNull();
  const enter = (target: HTMLElement) =>
    act(async () => {
      target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
  const opened = () => dispatch.mock.calls.map(([a]) => a.screen);

  await enter(row);
  expect(opened()).toEqual(['contact_detail']);
  const edit = row.querySelector<HTMLButtonElement>('button[aria-label="Bewerken"]')!;
  await enter(edit);
  await act(async () => edit.click());
  expect(opened()).toEqual(['contact_detail', 'contact_editor']);
});
