// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { installBridge } from '../test/fakeBridge';
import { render, settle, unmountAll } from '../test/render';
import { OfferteList } from '../features/quotes/OfferteList';
import { InvoiceList } from '../features/invoices/InvoiceList';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

const broken = () => Promise.reject('database disk image is malformed');

test.each([
  ['invoices', <InvoiceList key="i" dispatch={vi.fn()} />, { get_invoices: broken, get_credit_notes: [], get_businesses: [] },
    'Kon facturen niet laden. Probeer het opnieuw.', 'Geen facturen gevonden'],
  ['quotes', <OfferteList key="o" dispatch={vi.fn()} />, { get_offertes: broken }, 'Kon offertes niet laden. Probeer het opnieuw.', 'Geen offertes gevonden'],
])('a failed load of the %s list shows the failure, not an empty list', async (_name, page, answers, failure, empty) => {
  installBridge(answers);
  await render(page);
  for (let i = 0; i < 3; i++) await settle();
  const text = document.body.textContent ?? '';
  expect(text).toContain(failure);
  expect(text).toContain('Niet geladen');
  expect(text).not.toContain(empty);
  expect([...document.querySelectorAll('.text-2xl')].map((el) => el.textContent)).not.toContain('0');
});
