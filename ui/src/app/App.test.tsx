// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBridge } from '../test/fakeBridge';
import { byLabel, byTestId, byText, click, render, settle, typeText, unmountAll } from '../test/render';
import { testCompany } from '../test/company';
import type { InvoiceNotification } from '../lib/types';
import { App } from './App';

const initialized = { data_path: '/home/me/Ledgrin', initialized: true };

function working(extra: Record<string, unknown> = {}) {
  return installBridge({ check_onboarding: initialized, get_company: () => Promise.reject('no company'), ...extra });
}

async function emit(bridge: ReturnType<typeof installBridge>, event: string, payload: unknown = null) {
  const handler = bridge.listeners.get(event);
  if (!handler) throw new Error(`no listener for ${event}`);
  await act(async () => handler(payload));
  await settle();
}

const screenViews = (bridge: ReturnType<typeof installBridge>) =>
  bridge.calls.filter((c) => c.name === 'telemetry_record_screen_view').map((c) => c.args.screen);

// The features' chunks are loaded once up front, so a screen opened here
// arrives within the settling of one step, as it does in the window.
beforeAll(() => Promise.all(Object.values(import.meta.glob('../features/*/index.ts')).map((load) => load())));

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = 'light';
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.stubGlobal('alert', vi.fn());
});
afterEach(() => {
  unmountAll();
  vi.unstubAllGlobals();
});

describe('start-up', () => {
  it.each([
    ['no configuration', null],
    ['an uninitialised configuration', { data_path: '/x', initialized: false }],
    ['a failing check', () => Promise.reject('Failed to get config dir')],
  ])('%s shows onboarding without reopening the database', async (_, answer) => {
    const bridge = installBridge({ check_onboarding: answer });
    await render(<App />);
    expect(byTestId('onboarding')).not.toBeNull();
    expect(byTestId('nav-dashboard')).toBeNull();
    expect(bridge.names()).not.toContain('reinitialize_database');
    expect(screenViews(bridge)).toEqual(['onboarding']);
  });

  it('a stored administration that cannot be opened says why, offers to try again, and opens once it can', async () => {
    const problem = 'De administratie in /home/me/Ledgrin kan niet worden geopend: de map bestaat niet (meer).';
    let reachable = false;
    const bridge = working({ check_onboarding: () => (reachable ? initialized : Promise.reject(problem)) });
    await render(<App />);
    expect(byTestId('onboarding-problem')?.textContent).toContain(problem);
    expect(byText('h1', 'Je administratie kan niet worden geopend')).not.toBeNull();
    // The onboarding choices stay beside it.
    expect(byTestId('onboarding-mode-new')).not.toBeNull();
    await click(byText('button', 'Opnieuw proberen'));
    expect(byTestId('onboarding-problem')?.textContent).toContain(problem);
    expect(bridge.names()).not.toContain('reinitialize_database');
    reachable = true;
    await click(byText('button', 'Opnieuw proberen'));
    expect(bridge.names().filter((n) => n === 'check_onboarding')).toHaveLength(3);
    expect(bridge.names()).toContain('reinitialize_database');
    expect(byTestId('page-dashboard')).not.toBeNull();
    expect(bridge.names()).not.toContain('initialize_onboarding');
    expect(bridge.names()).not.toContain('use_existing_database');
  });

  it('an initialised configuration reopens the database and shows the frame', async () => {
    const bridge = working({ reinitialize_database: () => Promise.reject('already open') });
    await render(<App />);
    expect(bridge.names()[0]).toBe('check_onboarding');
    expect(bridge.names()).toEqual(expect.arrayContaining(['reinitialize_database', 'get_company', 'get_invoice_notifications']));
    expect(byTestId('page-dashboard')).not.toBeNull();
    expect(screenViews(bridge)).toEqual(['dashboard']);
    await click(byTestId('nav-invoices'));
    expect(byTestId('page-invoices')).not.toBeNull();
    expect(screenViews(bridge)).toEqual(['dashboard', 'invoices']);
  });
});

describe('menu events', () => {
  it('navigation leaves an open editor in front until it closes', async () => {
    const bridge = working();
    await render(<App />);
    expect(bridge.listeners.size).toBe(12);
    await emit(bridge, 'menu:new_invoice');
    await emit(bridge, 'menu:navigate', 'settings');
    expect(byTestId('front-invoice_editor')).not.toBeNull();
    await click(byText('button', 'Terug'));
    expect(byTestId('page-settings')).not.toBeNull();
    expect(screenViews(bridge)).toEqual(['dashboard', 'invoice_editor', 'settings']);
  });

  it('a screen covered by another keeps what was typed in it, hidden, and the search shortcut skips it', async () => {
    const bridge = working();
    await render(<App />);
    await emit(bridge, 'menu:navigate', 'invoices');
    await emit(bridge, 'menu:new_business');
    const name = document.getElementById('business-name') as HTMLInputElement;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(name, 'Vrylo');
      name.dispatchEvent(new Event('input', { bubbles: true }));
    });

    await emit(bridge, 'menu:new_invoice');
    expect(byTestId('front-invoice_editor')!.closest('[hidden]')).toBeNull();
    expect(byTestId('front-business_editor')!.closest('[hidden]')).not.toBeNull();
    expect(byTestId('page-invoices')!.closest('[hidden]')).not.toBeNull();
    await emit(bridge, 'menu:focus_search');
    expect(document.activeElement?.hasAttribute('data-search-input')).toBe(false);

    await click(byText('button', 'Terug'));
    expect(byTestId('front-invoice_editor')).toBeNull();
    expect(byTestId('front-business_editor')!.closest('[hidden]')).toBeNull();
    expect((document.getElementById('business-name') as HTMLInputElement).value).toBe('Vrylo');
    expect(bridge.names()).not.toContain('dialog_ask');

    await click(byText('button', 'Annuleren'));
    await emit(bridge, 'menu:focus_search');
    expect(document.activeElement?.hasAttribute('data-search-input')).toBe(true);
  });

  it('refresh rebuilds a list page and leaves the Dashboard alone', async () => {
    const bridge = working();
    await render(<App />);
    const dashboard = byTestId('page-dashboard');
    await emit(bridge, 'menu:refresh');
    expect(byTestId('page-dashboard')).toBe(dashboard);
    await emit(bridge, 'menu:navigate', 'invoices');
    const invoices = byTestId('page-invoices');
    await emit(bridge, 'menu:refresh');
    expect(byTestId('page-invoices')).not.toBe(invoices);
  });

  it('two quick documentation events open the page once', async () => {
    const bridge = working();
    await render(<App />);
    await emit(bridge, 'menu:open_documentation');
    await emit(bridge, 'menu:open_documentation');
    expect(bridge.calls.filter((c) => c.name === 'shell_open_url')).toEqual([
      { name: 'shell_open_url', args: { url: 'https://ledgrin.nl/start' } },
    ]);
  });

  it('a stored dark theme is applied, and the menu and the button toggle it', async () => {
    localStorage.setItem('theme', 'dark');
    const bridge = working();
    await render(<App />);
    expect(document.documentElement.className).toBe('dark');
    await emit(bridge, 'menu:toggle_theme');
    expect(document.documentElement.className).toBe('light');
    await click(byTestId('theme-toggle'));
    expect(document.documentElement.className).toBe('dark');
    expect(localStorage.getItem('theme')).toBe('dark');
  });

  it('opening a folder without a database shows the refusal and keeps the current data', async () => {
    const bridge = working({
      dialog_ask: true,
      dialog_open_file: '/home/me/empty',
      use_existing_database: () => Promise.reject('Geen ledgrin.db gevonden in deze map'),
    });
    await render(<App />);
    await emit(bridge, 'menu:open_database');
    expect(window.alert).toHaveBeenCalledWith('Fout bij openen van database: Geen ledgrin.db gevonden in deze map');
    expect(bridge.calls.find((c) => c.name === 'dialog_ask')?.args).toEqual({
      message: 'Weet je zeker dat je een andere database wilt openen? Dit zal de huidige database sluiten.',
      title: 'Database openen',
      kind: 'warning',
      okLabel: 'Ja, database openen',
      cancelLabel: 'Annuleren',
    });
    expect(byTestId('page-dashboard')).not.toBeNull();
  });

  it('a new database cancelled at the folder dialog changes nothing and can be tried again', async () => {
    let folder: string | null = null;
    const bridge = working({ dialog_ask: true, dialog_open_file: () => folder });
    await render(<App />);
    await emit(bridge, 'menu:new_database');
    expect(byTestId('page-dashboard')).not.toBeNull();
    folder = '/home/me/Nieuw';
    await emit(bridge, 'menu:new_database');
    expect(byTestId('onboarding')).not.toBeNull();
    expect(byText('button', 'Terug')).toBeNull();
    expect(byText('button', 'Voltooien')).not.toBeNull();
    expect(byText('h1', 'Bedrijfsgegevens')).not.toBeNull();
  });
});

describe('typed input and the menu', () => {
  // What the editors and the settings page read when they open.
  const editing = (extra: Record<string, unknown> = {}) =>
    working({
      get_company: testCompany,
      get_businesses: [],
      get_offerte_defaults: { intro_text: null, outro_text: null },
      get_expense_categories: [],
      ...extra,
    });

  it.each([
    ['menu:new_invoice', 'front-invoice_editor', 'Prijs per stuk regel 1'],
    ['menu:new_expense', 'front-expense_editor', 'Prijs per stuk regel 1'],
    ['menu:new_offerte', 'front-offerte_editor', 'Prijs regel 1'],
  ])('a price still being typed when %s comes again counts as typed: asked, "Nee" keeps it', async (event, front, label) => {
    const bridge = editing({ dialog_ask: false });
    await render(<App />);
    await emit(bridge, event);
    const price = byLabel(label) as HTMLInputElement;
    await act(async () => price.focus());
    await typeText(price, '250');
    await emit(bridge, event);
    expect(bridge.names().filter((n) => n === 'dialog_ask')).toHaveLength(1);
    expect(byTestId(front)).not.toBeNull();
    expect((byLabel(label) as HTMLInputElement).value).toBe('250,00');
    expect(document.activeElement).toBe(byLabel(label));
  });

  it.each([
    ['menu:new_invoice', 'front-invoice_editor', 'invoice-customer'],
    ['menu:new_expense', 'front-expense_editor', 'expense-supplier'],
    ['menu:new_offerte', 'front-offerte_editor', 'offerte-business'],
  ])('%s over its own unchanged editor starts it anew with the focus in its first field', async (event, front, first) => {
    const bridge = editing();
    await render(<App />);
    await emit(bridge, event);
    await act(async () => byTestId(front)!.querySelector('textarea')!.focus());
    await emit(bridge, event);
    expect(bridge.names()).not.toContain('dialog_ask');
    expect(document.activeElement?.id).toBe(first);
  });

  it('a page key pressed on the sidebar puts the focus in the page shown', async () => {
    const bridge = editing();
    await render(<App />);
    await act(async () => byTestId('nav-dashboard')!.focus());
    await emit(bridge, 'menu:navigate', 'businesses');
    expect(document.activeElement).toBe(byLabel('Zoeken'));
  });

  it.each([
    ['menu:toggle_theme', null],
    ['menu:focus_search', null],
    ['menu:refresh', null],
    ['menu:navigate', 'settings'],
    ['menu:new_business', null],
  ])('%s leaves the editor in front as it was, and the price being typed keeps the focus', async (event, payload) => {
    const bridge = editing();
    await render(<App />);
    await emit(bridge, 'menu:navigate', 'invoices');
    await emit(bridge, 'menu:new_invoice');
    const price = byLabel('Prijs per stuk regel 1') as HTMLInputElement;
    await act(async () => price.focus());
    await typeText(price, '250');
    await emit(bridge, event, payload);
    expect(document.activeElement).toBe(price);
    expect(price.value).toBe('250');
    expect(byTestId('front-invoice_editor')!.closest('[hidden]')).toBeNull();
  });

  it('refresh on Settings keeps the focus in the field being typed in', async () => {
    const bridge = editing();
    await render(<App />);
    await emit(bridge, 'menu:navigate', 'settings');
    const phone = document.getElementById('settings-phone') as HTMLInputElement;
    await act(async () => phone.focus());
    await typeText(phone, '050');
    await emit(bridge, 'menu:refresh');
    expect(document.activeElement).toBe(phone);
  });

  it('settings holding typed input stay beneath a quote opened from the menu, and show again with it', async () => {
    const bridge = editing();
    await render(<App />);
    await emit(bridge, 'menu:navigate', 'settings');
    await typeText(document.getElementById('settings-phone') as HTMLInputElement, '050 123 4567');
    await emit(bridge, 'menu:new_offerte');
    expect(byTestId('front-offerte_editor')).not.toBeNull();
    await click(byText('button', 'Terug'));
    expect(byTestId('page-settings')).not.toBeNull();
    expect((document.getElementById('settings-phone') as HTMLInputElement).value).toBe('050 123 4567');

    // Untouched settings give way to the quotes page as before.
    await click(byTestId('nav-dashboard'));
    await click(byTestId('nav-settings'));
    await emit(bridge, 'menu:new_offerte');
    await click(byText('button', 'Terug'));
    expect(byTestId('page-offertes')).not.toBeNull();
  });
});

describe('notification bell', () => {
  const due = (id: string, days: number): InvoiceNotification => ({
    invoice_id: id,
    invoice_number: `INV-2025-000${id}`,
    due_date: '2025-03-01',
    days_until_due: days,
    is_overdue: days < 0,
    amount: 12100,
  });

  it('counts unread invoices, marks them read and opens one', async () => {
    working({
      get_invoice_notifications: [due('1', 3), due('2', -1)],
      get_invoices: [
        {
          id: '2', company_id: 'co', business_id: 'b1', contact_id: null, invoice_number: 'INV-2025-0002',
          invoice_date: '2025-02-01', due_date: '2025-03-01', status: 'sent', subtotal: 10000, vat_total: 2100,
          total: 12100, paid_at: null, sent_at: '2025-02-01T10:00:00Z', notes: null, created_at: '2025-02-01T10:00:00Z',
        },
      ],
    });
    await render(<App />);
    const bell = byTestId('notification-bell')!;
    expect(bell.getAttribute('aria-label')).toBe('Notificaties (2 ongelezen)');
    await click(bell);
    const panel = byTestId('notification-panel')!;
    expect(panel.textContent).toContain('1 dag verlopen');
    expect(panel.textContent).toContain('€ 121,00');
    await click(byText('button', 'Alles gelezen'));
    expect(bell.getAttribute('aria-label')).toBe('Notificaties');
    expect(Object.keys(JSON.parse(localStorage.getItem('invoice_notifications_seen_v1')!)).sort()).toEqual(['1', '2']);
    await click(byText('span', 'Factuur INV-2025-0002')!.closest('button'));
    expect(byTestId('front-invoice_editor')).not.toBeNull();
  });
});
