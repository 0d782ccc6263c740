// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byTestId, render, settle, unmountAll } from '../../test/render';
import { BusinessDetail } from './BusinessDetail';
import { business } from './testRecords';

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
