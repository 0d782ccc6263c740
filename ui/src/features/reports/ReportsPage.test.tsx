// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byText, render, settle, unmountAll } from '../../test/render';
import { ReportsPage } from './ReportsPage';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

describe('the reports page', () => {
  test('a first load that fails shows the failure, not a year of zeros', async () => {
    installBridge({
      get_available_years: [],
      get_available_months: [],
      get_available_quarters: [],
      get_monthly_revenue: () => Promise.reject('database disk image is malformed'),
      get_expenses_by_category: [{ category: 'Reiskosten', total: 1000 }],
    });
    await render(<ReportsPage />);
    for (let i = 0; i < 3; i++) await settle();
    const text = document.body.textContent ?? '';
    const card = (title: string) => byText('p', title)?.nextElementSibling?.textContent;
    expect(text).toContain('Kon rapportagegegevens niet laden. Probeer het opnieuw.');
    expect([card('Totale Uitgaven'), card('Winst/Verlies')]).toEqual(['—', '—']);
    expect(text).not.toContain('€ 0,00');
    expect(text).not.toContain('Geen data voor dit jaar');
    expect(text).not.toContain('Geen uitgaven gevonden');
  });
});
