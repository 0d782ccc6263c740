import type { Expense, ExpenseCategory } from '../../lib/types';

// Small records for the rule tables.

export const category = (name: string, deductible = true): ExpenseCategory => ({
  id: `id-${name}`,
  company_id: 'c',
  name,
  description: null,
  is_vat_deductible: deductible,
  is_active: true,
  created_at: '',
});

export const expense = (fields: Partial<Expense> = {}): Expense => ({
  id: 'e1',
  company_id: 'c',
  business_id: null,
  date: '2026-03-01',
  description: 'Papier',
  amount: 1000,
  vat_amount: 210,
  category: 'Kantoorbenodigdheden',
  payment_method: 'bank_transfer',
  receipt_path: null,
  notes: null,
  paid_at: null,
  created_at: '',
  ...fields,
});
