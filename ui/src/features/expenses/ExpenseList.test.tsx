// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byText, render, settle, unmountAll } from '../../test/render';
import { ExpenseList } from './ExpenseList';
import { category, expense } from './testData';

const expenses = [
  expense({ id: 'a', description: 'Broodjes', category: 'Lunch', amount: 5000, vat_amount: 450 }),
  expense({ id: 'b', description: 'Papier', category: 'Kantoor', amount: 20000, vat_amount: 4200 }),
];
const removedLunch = { ...category('Lunch', false), is_active: false };

async function open(categories: unknown) {
  installBridge({ get_company: { id: 'c' }, get_expenses: expenses, get_expense_categories: categories });
  await render(<ExpenseList dispatch={vi.fn()} />);
  for (let i = 0; i < 3; i++) await settle();
  return (title: string) => byText('p', title)?.nextElementSibling?.textContent;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => unmountAll());

describe('the expenses list cards', () => {
  test('the VAT of an expense in a removed non-deductible category stays out of the input VAT', async () => {
    const card = await open((args: Record<string, unknown>) =>
      args.includeInactive ? [category('Kantoor'), removedLunch] : [category('Kantoor')],
    );
    expect([card('Totaal Uitgaven'), card('BTW Voorbelasting'), card('Aantal Uitgaven')]).toEqual(['€ 250,00', '€ 42,00', '2']);
  });

  test('failed categories: the input VAT shows no guess, the list that loaded stays', async () => {
    const card = await open(() => Promise.reject('kapot'));
    expect(document.body.textContent).toContain('Kon uitgaven niet laden. Probeer de pagina te vernieuwen.');
    expect([card('Totaal Uitgaven'), card('BTW Voorbelasting')]).toEqual(['€ 250,00', '—']);
    expect(byText('span', 'Broodjes')).not.toBeNull();
  });
});
