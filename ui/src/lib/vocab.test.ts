import { describe, expect, it } from 'vitest';
import type { ExpenseCategory } from './types';
import { invoiceStatusBadges, quoteStatusBadges, resolveExpenseCategory } from './vocab';

const category = (name: string): ExpenseCategory => ({
  id: name,
  company_id: 'c',
  name,
  description: null,
  is_vat_deductible: true,
  is_active: true,
  created_at: '',
});

describe('resolveExpenseCategory', () => {
  it.each([
    ['travel', ['Reiskosten'], 'Reiskosten'],
    ['travel', [], 'travel'],
    ['Reiskosten', ['Reiskosten'], 'Reiskosten'],
    ['Reiskosten', [], 'Reiskosten'],
    ['travel', ['travel', 'Reiskosten'], 'travel'],
    ['professional_services', ['Professionele diensten'], 'Professionele diensten'],
    ['Travel', ['Reiskosten'], 'Travel'],
    ['toString', ['Reiskosten'], 'toString'],
  ])('%s among %j resolves to %s', (stored, names, expected) => {
    expect(resolveExpenseCategory(stored, names.map(category))).toBe(expected);
  });
});

it('tells an overdue invoice from an expired quote by tone', () => {
  expect(invoiceStatusBadges.overdue).toEqual({ label: 'Verlopen', tone: 'danger' });
  expect(quoteStatusBadges.verlopen).toEqual({ label: 'Verlopen', tone: 'warning' });
});
