import { describe, expect, it } from 'vitest';
import {
  categoryFilterOptions,
  deleteQuestion,
  expenseSummary,
  filterExpenses,
  nextSort,
  sortExpenses,
  type SortState,
} from './listRules';
import { category, expense } from './testData';

describe('the summary cards', () => {
  it('add every amount and only the deductible VAT', () => {
    const expenses = [
      expense({ amount: 10000, vat_amount: 2100, category: 'Apparatuur' }),
      expense({ amount: 5000, vat_amount: 1050, category: 'travel' }),
      expense({ amount: 2000, vat_amount: 420, category: 'Weg' }),
      expense({ amount: 100, vat_amount: 9, category: 'Reiskosten' }),
    ];
    const cats = [category('Apparatuur'), category('Reiskosten', false)];
    expect(expenseSummary(expenses, cats)).toEqual({ total: 17100, deductibleVat: 2520, count: 4 });
    expect(expenseSummary([], cats)).toEqual({ total: 0, deductibleVat: 0, count: 0 });
  });
});

describe('filter and sort', () => {
  const a = expense({ id: 'a', description: 'Trein Utrecht', date: '2026-03-02', category: 'travel', payment_method: 'card', amount: 300 });
  const b = expense({ id: 'b', description: 'Laptop', date: '2026-01-15', category: 'Apparatuur', payment_method: 'bank_transfer', amount: 90000 });
  const c = expense({ id: 'c', description: 'trein terug', date: '2026-03-02', category: 'Reiskosten', payment_method: 'cash', amount: 300 });
  const all = [a, b, c];
  const ids = (list: { id: string }[]) => list.map((e) => e.id).join('');

  it.each([
    ['', 'all', 'abc'],
    ['TREIN', 'all', 'ac'],
    ['Utrecht', 'Reiskosten', ''],
    ['', 'travel', 'a'],
    ['', 'Reiskosten', 'c'],
    ['apparatuur', 'all', ''],
  ])('search %j in %s shows %s', (search, cat, expected) => {
    expect(ids(filterExpenses(all, search, cat))).toBe(expected);
  });

  it.each([
    [{ key: 'date', direction: 'desc' }, 'acb'],
    [{ key: 'date', direction: 'asc' }, 'bac'],
    [{ key: 'amount', direction: 'asc' }, 'acb'],
    [{ key: 'payment_method', direction: 'asc' }, 'bac'],
    [{ key: 'category', direction: 'asc' }, 'bca'],
    [{ key: 'description', direction: 'desc' }, 'acb'],
  ] as [SortState, string][])('%j gives %s', (sort, expected) => {
    expect(ids(sortExpenses(all, sort))).toBe(expected);
  });

  it('reverses the current column and starts another ascending', () => {
    expect(nextSort({ key: 'date', direction: 'desc' }, 'date')).toEqual({ key: 'date', direction: 'asc' });
    expect(nextSort({ key: 'date', direction: 'desc' }, 'amount')).toEqual({ key: 'amount', direction: 'asc' });
  });

  it('offers each stored category once, in character-code order, fixed keys by their Dutch names', () => {
    expect(categoryFilterOptions([...all, expense({ category: 'apparatuur' }), a])).toEqual([
      { value: 'all', label: 'Alle categorieën' },
      { value: 'Apparatuur', label: 'Apparatuur' },
      { value: 'Reiskosten', label: 'Reiskosten' },
      { value: 'apparatuur', label: 'apparatuur' },
      { value: 'travel', label: 'Reiskosten' },
    ]);
  });
});

it.each([
  ['  Laptop ', 'Uitgave "Laptop" verwijderen?'],
  ['   ', 'Uitgave deze uitgave verwijderen?'],
])('asks about %j as %s', (description, question) => {
  expect(deleteQuestion(description)).toBe(question);
});
