// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, expect, it } from 'vitest';
import type { InvoiceNotification } from '../../lib/types';
import { installBridge } from '../../test/fakeBridge';
import { byTestId, render, settle, unmountAll } from '../../test/render';
import { NotificationBell } from './NotificationBell';

afterEach(() => {
  unmountAll();
  localStorage.clear();
});

const due = (id: string): InvoiceNotification => ({
  invoice_id: id,
  invoice_number: `INV-2025-000${id}`,
  due_date: '2025-03-01',
  days_until_due: 2,
  is_overdue: false,
  amount: 12100,
});

it('loads again, without "Laden…", whenever an invoice or credit note is stored', async () => {
  let list = [due('1'), due('2')];
  const bridge = installBridge({ get_invoice_notifications: () => list });
  let store: () => void = () => {};
  function Header() {
    const [stored, setStored] = useState(0);
    store = () => setStored((n) => n + 1);
    return <NotificationBell onOpenInvoiceById={() => {}} invoicesStored={stored} />;
  }
  await render(<Header />);
  const label = () => byTestId('notification-bell')?.getAttribute('aria-label');
  expect(label()).toBe('Notificaties (2 ongelezen)');

  list = [due('2')];
  await act(async () => store());
  await settle();
  expect(label()).toBe('Notificaties (1 ongelezen)');
  expect(bridge.names()).toEqual(['get_invoice_notifications', 'get_invoice_notifications']);
  expect(byTestId('notification-panel')).toBeNull();
});
