// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byText, render, settle, unmountAll } from '../../test/render';
import { DashboardPage } from './DashboardPage';

const thisMonth = String(new Date().getMonth() + 1).padStart(2, '0');
const invoice = { id: 'i1', business_id: 'b', invoice_number: 'INV-2026-0001', invoice_date: '2026-01-10', status: 'sent', total: 12100 };

const answers = {
  get_company: { id: 'c' },
  get_dashboard_stats: { outstanding_invoices: 12100, revenue_this_month: 50000, expenses_this_month: 2500 },
  get_invoices: [invoice],
  get_businesses: [{ id: 'b', name: 'Klant BV' }],
  get_monthly_revenue: [{ month: thisMonth, revenue: 50000 }],
  get_monthly_expenses: [],
};
const broken = () => Promise.reject('database disk image is malformed');

async function open(failing: keyof typeof answers) {
  installBridge({ ...answers, [failing]: broken });
  await render(<DashboardPage dispatch={vi.fn()} />);
  for (let i = 0; i < 5; i++) await settle();
  const text = document.body.textContent ?? '';
  const card = (title: string) => byText('p', title)?.nextElementSibling?.textContent;
  return { text, card };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

describe('a dashboard whose load fails in part', () => {
  test('failed invoices: the failure shows in their card, the figures that came stay', async () => {
    const { text, card } = await open('get_invoices');
    expect(text).toContain('Kon dashboardgegevens niet laden. Probeer het opnieuw.');
    expect(text).toContain('Niet geladen');
    expect(text).not.toContain('Geen facturen gevonden');
    expect([card('Openstaande Facturen'), card('Omzet deze Maand'), card('Uitgaven deze Maand')]).toEqual(['€ 121,00', '€ 500,00', '€ 25,00']);
    expect(text).not.toContain('Nog geen omzet of uitgaven');
  });

  test.each(['get_dashboard_stats', 'get_company'] as const)('failed %s: the cards show no made-up zero', async (failing) => {
    const { text, card } = await open(failing);
    expect(text).toContain('Kon dashboardgegevens niet laden. Probeer het opnieuw.');
    expect([card('Openstaande Facturen'), card('Omzet deze Maand'), card('Uitgaven deze Maand')]).toEqual(['—', '—', '—']);
    expect(text).toContain('INV-2026-0001');
  });

  test('failed chart figures: the chart says so instead of "no revenue yet"', async () => {
    const { text } = await open('get_monthly_expenses');
    expect(text).toContain('Niet geladen');
    expect(text).not.toContain('Nog geen omzet of uitgaven');
    expect(text).toContain('INV-2026-0001');
  });
});
