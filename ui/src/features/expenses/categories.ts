import { expenseCategoryLabels, resolveExpenseCategory } from '../../lib/vocab';
import type { ExpenseCategory } from '../../lib/types';

// How a stored category text meets the user's categories: in the list (label,
// deductible VAT, removed categories included) and in the editor (the active
// choice and what it starts on).

/** The Dutch name of a fixed key, else the stored text itself. */
export function categoryLabel(stored: string): string {
  return Object.hasOwn(expenseCategoryLabels, stored) ? expenseCategoryLabels[stored] : stored;
}

/**
 * Whether an expense's VAT counts as input VAT: yes unless its category
 * resolves to a category, removed ones included, that is marked not
 * deductible.
 */
export function isVatDeductible(stored: string, categories: ExpenseCategory[]): boolean {
  const name = resolveExpenseCategory(stored, categories);
  const category = categories.find((c) => c.name === name);
  return !category || category.is_vat_deductible;
}

/**
 * The category an editor starts on. A stored category that resolves to an
 * active one shows as that one. An existing expense whose category is no
 * longer active (deactivated, renamed) keeps it, so opening and saving never
 * moves it into another category; a new expense starts on the first category
 * when its default has none.
 */
export function startingCategory(stored: string, active: ExpenseCategory[], isNew: boolean): string {
  const resolved = resolveExpenseCategory(stored, active);
  if (active.some((c) => c.name === resolved)) return resolved;
  if (!isNew) return stored;
  return active.length > 0 ? active[0].name : stored;
}

export interface CategoryEntry {
  value: string;
  label: string;
  inactive: boolean;
}

/**
 * The editor's category choice: the active categories in the order answered,
 * and the expense's stored category, marked inactive, when it resolves to none
 * of them.
 */
export function categoryEntries(active: ExpenseCategory[], stored: string | null): CategoryEntry[] {
  const entries = active.map((c) => ({ value: c.name, label: c.name, inactive: false }));
  if (stored !== null && !active.some((c) => c.name === resolveExpenseCategory(stored, active))) {
    entries.push({ value: stored, label: `${categoryLabel(stored)} (inactief)`, inactive: true });
  }
  return entries;
}
