// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byText, click, render, settle, unmountAll } from '../../test/render';
import { VatPage } from './VatPage';

const invoice = (id: string, invoice_date: string, status = 'sent') => ({
  id, business_id: 'nl', invoice_number: id.toUpperCase(), invoice_date, status, subtotal: 10000, vat_total: 2100,
});

// Twenty issued invoices of 2025, a draft, two of 2024 (one credited in 2025).
const invoices = [
  ...Array.from({ length: 20 }, (_, i) => invoice(`a${i}`, `2025-0${(i % 9) + 1}-10`)),
  invoice('draft', '2025-02-01', 'draft'),
  invoice('old', '2024-11-01'),
  invoice('older', '2024-02-01'),
];

function bookkeeping(failLinesOf?: string) {
  let running = 0;
  const peak = { value: 0 };
  const lines = (id: string) => {
    peak.value = Math.max(peak.value, ++running);
    return new Promise((resolve, reject) =>
      setTimeout(() => {
        running--;
        if (id === failLinesOf) reject('kapot');
        else resolve([{ description: 'Werk', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }]);
      }, 0),
    );
  };
  const bridge = installBridge({
    get_available_years: [2024, 2025],
    get_company: { id: 'c', is_kor: false },
    get_businesses: [{ id: 'nl', country: 'NL', vat_number: 'NL001' }],
    get_invoices: invoices,
    get_credit_notes: [{ id: 'cn', business_id: 'nl', original_invoice_id: 'old', credit_note_number: 'CN-1', credit_note_date: '2025-01-05', status: 'sent', subtotal: 1000, vat_total: 210 }],
    get_expenses: [{ id: 'x25', date: '2025-03-01', description: 'Laptop', amount: 1000, vat_amount: 210, category: 'Apparatuur' }],
    get_expense_categories: [],
    get_invoice_lines: (a: Record<string, unknown>) => lines(a.invoiceId as string),
    get_credit_note_lines: (a: Record<string, unknown>) => lines(a.creditNoteId as string),
    get_expense_lines: (a: Record<string, unknown>) => lines(a.expenseId as string),
  });
  const asked = (name: string) => bridge.calls.filter((c) => c.name === name).map((c) => Object.values(c.args)[0]);
  return { bridge, peak, asked };
}

async function settleAll() {
  for (let i = 0; i < 10; i++) await settle();
}

async function choose(label: string, value: string) {
  const id = byText('label', label)?.getAttribute('for');
  const select = document.getElementById(id ?? '') as HTMLSelectElement;
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settleAll();
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

describe('the VAT page', () => {
  test('opens on the latest year and asks the lines of that year only, a few at a time', async () => {
    const { asked, peak } = bookkeeping();
    await render(<VatPage dispatch={vi.fn()} />);
    await settleAll();
    expect(document.body.textContent).toMatch(/Periode: Q\d 2025/);
    expect(asked('get_invoice_lines').sort()).toEqual([...invoices.slice(0, 20).map((i) => i.id), 'old'].sort());
    expect([asked('get_credit_note_lines'), asked('get_expense_lines')]).toEqual([['cn'], ['x25']]);
    expect(peak.value).toBeLessThanOrEqual(16);
    expect(peak.value).toBeGreaterThan(1);
    expect(byText('h2', 'Rubriek 5 — Resultaat')).not.toBeNull();
  });

  test('a year change asks only what is not loaded yet; going back asks nothing; Ververs loads afresh', async () => {
    const { asked, bridge } = bookkeeping();
    await render(<VatPage dispatch={vi.fn()} />);
    await settleAll();
    await choose('Jaar', '2024');
    expect(document.body.textContent).toMatch(/Periode: Q\d 2024/);
    expect(asked('get_invoice_lines').filter((id) => id === 'old' || id === 'older')).toEqual(['old', 'older']);
    const before = bridge.calls.length;
    await choose('Jaar', '2025');
    expect(bridge.calls.length).toBe(before);
    expect(document.body.textContent).toMatch(/Periode: Q\d 2025/);

    await click(byText('button', 'Ververs'));
    await settleAll();
    expect(asked('get_invoices')).toHaveLength(2);
    expect(asked('get_invoice_lines').filter((id) => id === 'a0')).toHaveLength(2);
    expect(document.body.textContent).toMatch(/Periode: Q\d 2025/);
  });

  test('opens on the latest year of the documents by their own dates, and shows only "Laden..." while its lines load', async () => {
    let release = () => {};
    const pending = new Promise<unknown>((resolve) => (release = () => resolve([])));
    installBridge({
      // A December invoice paid in January puts 2027 among the report years.
      get_available_years: [2027, 2026],
      get_company: { id: 'c', is_kor: false },
      get_businesses: [],
      get_invoices: [{ ...invoice('dec', '2026-12-15', 'paid'), paid_at: '2027-01-10T09:00:00Z' }],
      get_credit_notes: [],
      get_expenses: [{ id: 'x', date: '2025-06-01', description: 'Oud', amount: 100, vat_amount: 21, category: 'Overig' }],
      get_expense_categories: [],
      get_invoice_lines: () => pending,
    });
    await render(<VatPage dispatch={vi.fn()} />);
    await settleAll();
    expect(document.body.textContent?.trim()).toBe('Laden...');
    release();
    await settleAll();
    expect(document.body.textContent).toContain('Periode: Q4 2026');
  });

  test('one failed lines request fails the whole load', async () => {
    bookkeeping('a3');
    await render(<VatPage dispatch={vi.fn()} />);
    await settleAll();
    expect(byText('p', 'Kon BTW-gegevens niet laden')).not.toBeNull();
    expect(byText('button', 'Ververs')).toBeNull();
  });
});

// One invoice a year in the current quarter, of 100, 200, 300 and 400 euros
// from 2025 back, and twenty more in 2022; each lines request waits until the
// test answers it.
function heldYears() {
  const month = String(new Date().getMonth() + 1).padStart(2, '0');
  const invoices = [
    ...[2025, 2024, 2023, 2022].map((y, n) => ({ ...invoice(`y${y}`, `${y}-${month}-10`), subtotal: (n + 1) * 10000, vat_total: (n + 1) * 2100 })),
    ...Array.from({ length: 20 }, (_, i) => ({ ...invoice(`b${i}`, `2022-${month}-11`), subtotal: 0, vat_total: 0 })),
  ];
  const waiting = new Map<string, () => void>();
  const bridge = installBridge({
    get_available_years: [2025, 2024, 2023, 2022],
    get_company: { id: 'c', is_kor: false },
    get_businesses: [{ id: 'nl', country: 'NL', vat_number: 'NL001' }],
    get_invoices: invoices,
    get_credit_notes: [],
    get_expenses: [],
    get_expense_categories: [],
    get_invoice_lines: ({ invoiceId }: Record<string, unknown>) => {
      const total = invoices.find((i) => i.id === invoiceId)!.subtotal;
      return new Promise((resolve) =>
        waiting.set(invoiceId as string, () => resolve([{ description: 'Werk', quantity: 1, unit_price: total, vat_rate: 21, total }])),
      );
    },
  });
  const asked = () => bridge.calls.filter((c) => c.name === 'get_invoice_lines').map((c) => c.args.invoiceId as string);
  const answer = async (...ids: string[]) => {
    for (const id of ids) {
      waiting.get(id)!();
      waiting.delete(id);
    }
    await settleAll();
  };
  // Answers what is asked, and what that brings on, until nothing waits.
  const answerAll = async () => {
    while (waiting.size > 0) await answer(...waiting.keys());
  };
  return { asked, answer, answerAll };
}

const quarter = `Q${Math.floor(new Date().getMonth() / 3) + 1}`;
const yearSelect = () => document.getElementById('vat-year') as HTMLSelectElement;
// The period in the heading and the 1a box, or none.
const shown = () => ({
  period: document.querySelector('p strong')?.textContent,
  rubric1a: byText('span', '1a — 21%')?.nextElementSibling?.textContent?.replace(/\s+/g, ' ') ?? null,
});

describe('the VAT page while a year chosen later loads', () => {
  test('keeps its heading, its choices and the focus on "Jaar"; only the figures show "Laden..."', async () => {
    const lines = heldYears();
    await render(<VatPage dispatch={vi.fn()} />);
    await lines.answerAll();
    const select = yearSelect();
    await act(async () => select.focus());

    await choose('Jaar', '2024');
    await choose('Kwartaal', '1');
    expect(yearSelect()).toBe(select);
    expect(document.activeElement).toBe(select);
    expect(byText('h1', 'BTW Voorbereiding')).not.toBeNull();
    expect(shown()).toEqual({ period: 'Q1 2024', rubric1a: null });
    expect(byText('p', 'Laden...')).not.toBeNull();

    await choose('Kwartaal', quarter.slice(1));
    await lines.answerAll();
    expect(byText('p', 'Laden...')).toBeNull();
    expect(shown()).toEqual({ period: `${quarter} 2024`, rubric1a: 'Omzet € 200,00 • BTW € 42,00' });
    expect(document.activeElement).toBe(select);
  });

  test('ends on the year chosen last, whichever load answers last, reading one year at a time', async () => {
    const lines = heldYears();
    await render(<VatPage dispatch={vi.fn()} />);
    await lines.answerAll();

    // 2024 is still loading when 2025, read already, is chosen again.
    await choose('Jaar', '2024');
    await choose('Jaar', '2025');
    expect(shown()).toEqual({ period: `${quarter} 2025`, rubric1a: 'Omzet € 100,00 • BTW € 21,00' });
    await lines.answer('y2024');
    expect(shown()).toEqual({ period: `${quarter} 2025`, rubric1a: 'Omzet € 100,00 • BTW € 21,00' });
    expect(yearSelect().value).toBe('2025');

    // 2022 is chosen while 2023 loads: its lines are asked once 2023's are in.
    await choose('Jaar', '2023');
    await choose('Jaar', '2022');
    expect(lines.asked()).not.toContain('y2022');
    await lines.answer('y2023');
    expect(lines.asked()).toContain('y2022');
    expect(shown()).toEqual({ period: `${quarter} 2022`, rubric1a: null });
    await lines.answerAll();
    expect(shown()).toEqual({ period: `${quarter} 2022`, rubric1a: 'Omzet € 400,00 • BTW € 84,00' });
  });

  test('a year left while it loads asks no more; chosen again it asks what it lacks, and nothing is read twice', async () => {
    const lines = heldYears();
    await render(<VatPage dispatch={vi.fn()} />);
    await lines.answerAll();
    await choose('Jaar', '2022');
    await choose('Jaar', '2025');
    await lines.answerAll();
    // A few at a time: the rest of 2022's 21 invoices is not asked.
    expect(lines.asked().length).toBeLessThan(1 + 21);

    await choose('Jaar', '2022');
    await lines.answerAll();
    expect(shown().rubric1a).toBe('Omzet € 400,00 • BTW € 84,00');
    for (const y of ['2024', '2025', '2022', '2023', '2024']) {
      await choose('Jaar', y);
      await lines.answerAll();
    }
    expect(shown().rubric1a).toBe('Omzet € 200,00 • BTW € 42,00');
    const asked = lines.asked();
    expect([asked.length, new Set(asked).size]).toEqual([24, 24]);
  });

  test('"Ververs" shows only "Laden..." and reads the chosen year again', async () => {
    const lines = heldYears();
    await render(<VatPage dispatch={vi.fn()} />);
    await lines.answerAll();
    await choose('Jaar', '2024');
    await lines.answerAll();
    await click(byText('button', 'Ververs'));
    expect(document.body.textContent?.trim()).toBe('Laden...');
    await lines.answerAll();
    expect(shown()).toEqual({ period: `${quarter} 2024`, rubric1a: 'Omzet € 200,00 • BTW € 42,00' });
    expect(lines.asked().filter((id) => id === 'y2024')).toHaveLength(2);
  });
});
