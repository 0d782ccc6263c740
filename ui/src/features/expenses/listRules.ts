import { compareByCode, directionAfterClick, sortedCopy, type SortDirection } from '../../lib/listSort';
import type { Expense, ExpenseCategory } from '../../lib/types';
import { categoryLabel, isVatDeductible } from './categories';

export interface ExpenseSummary {
  /** Sum of the amounts, excluding VAT, in cents. */
  total: number;
  /** The VAT that counts as input VAT, in cents. */
  deductibleVat: number;
  count: number;
}

/** The three cards: over every loaded expense, whatever the filters. */
export function expenseSummary(expenses: Expense[], categories: ExpenseCategory[]): ExpenseSummary {
  let total = 0;
  let deductibleVat = 0;
  for (const e of expenses) {
    total += e.amount;
    if (isVatDeductible(e.category, categories)) deductibleVat += e.vat_amount;
  }
  return { total, deductibleVat, count: expenses.length };
}

export interface FilterOption {
  value: string;
  label: string;
}

/** "Alle categorieën", then each distinct stored category in character-code order. */
export function categoryFilterOptions(expenses: Expense[]): FilterOption[] {
  const values = [...new Set(expenses.map((e) => e.category))].sort(compareByCode);
  return [{ value: 'all', label: 'Alle categorieën' }, ...values.map((v) => ({ value: v, label: categoryLabel(v) }))];
}

/** Search matches the description only; the category filter its stored value exactly. */
export function filterExpenses(expenses: Expense[], search: string, category: string): Expense[] {
  const needle = search.toLowerCase();
  return expenses.filter(
    (e) => e.description.toLowerCase().includes(needle) && (category === 'all' || e.category === category),
  );
}

export type SortKey = 'date' | 'description' | 'category' | 'payment_method' | 'vat_amount' | 'amount';

export interface SortState {
  key: SortKey;
  direction: SortDirection;
}

function compare(a: Expense, b: Expense, key: SortKey): number {
  switch (key) {
    case 'date':
      return (Date.parse(a.date) || 0) - (Date.parse(b.date) || 0);
    case 'amount':
    case 'vat_amount':
      return (a[key] ?? 0) - (b[key] ?? 0);
    default: {
      return compareByCode((a[key] ?? '').toLowerCase(), (b[key] ?? '').toLowerCase());
    }
  }
}

/** A stable sort: equal values keep the order the command answered. */
export function sortExpenses(expenses: Expense[], sort: SortState): Expense[] {
  return sortedCopy(expenses, sort.direction, (a, b) => compare(a, b, sort.key));
}

/** The current column reverses its direction; another column sorts ascending. */
export function nextSort(current: SortState, key: SortKey): SortState {
  return { key, direction: directionAfterClick(current.key === key, current.direction) };
}

/** The delete question: the description in straight quotes, or "deze uitgave" when blank. */
export function deleteQuestion(description: string): string {
  const d = description.trim();
  return `Uitgave ${d === '' ? 'deze uitgave' : `"${d}"`} verwijderen?`;
}
