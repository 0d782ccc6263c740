import { describe, expect, it } from 'vitest';
import { newLine, type EditorLine } from '../../lib/lines';
import { documentTotals } from '../../lib/money';
import {
  createdExpense,
  derivedRow,
  hasUnsavedChanges,
  initialHeader,
  linesFromRows,
  receiptOpenRefusal,
  rowMoney,
  storedHeader,
  updatedExpense,
  type FormState,
} from './expenseForm';
import { expense } from './testData';

const row = (description: string, quantity: number, unitPrice: number, vatRate = 21): EditorLine => ({
  description,
  quantity,
  unitPrice,
  vatRate,
});

describe('line amounts', () => {
  it.each([
    // quantity, price, rate, amount, VAT, TOTAAL cell
    [2, 10, 21, 2000, 420, 2420],
    [3, 19.99, 21, 5997, 1259, 7256],
    [1, 0.5, 9, 50, 5, 55],
    [3, 0.335, 21, 102, 21, 123],
    [1, 12.5, 0, 1250, 0, 1250],
  ])('%d × %d at %d%%', (q, p, rate, amount, vat, total) => {
    expect(rowMoney(row('x', q, p, rate))).toEqual({ amount, vat, total });
  });

  it('rounds VAT per row before the sum, and stores each line with its amount and price in cents', () => {
    const rows = [row('Koffie', 1, 0.5, 9), row('Thee', 1, 0.5, 9)];
    expect(documentTotals(rows)).toEqual({ subtotal: 100, vatTotal: 10, total: 110 });
    expect(linesFromRows([{ ...row('Pennen', 8, 0.125), id: 'l1' }], 'e1')).toEqual([
      { id: 'l1', expense_id: 'e1', description: 'Pennen', quantity: 8, unit_price: 13, vat_rate: 21, total: 104 },
    ]);
  });
});

describe('the row of an expense stored without lines', () => {
  it.each([
    [10000, 2100, 21],
    [10000, 900, 9],
    [10000, 450, 0],
    [10000, 1500, 9],
    [10000, 1501, 21],
    [10000, 0, 0],
    [0, 500, 0],
  ])('amount %d with VAT %d gets %d%%', (amount, vat_amount, rate) => {
    expect(derivedRow(expense({ description: 'Oud', amount, vat_amount }))).toEqual({
      description: 'Oud',
      quantity: 1,
      unitPrice: amount / 100,
      vatRate: rate,
    });
  });
});

describe('unsaved changes', () => {
  const stored = expense({ receipt_path: 'attachments/a.pdf', notes: 'n' });
  const saved: FormState = {
    isNew: false,
    header: storedHeader(stored),
    rows: [row('Papier', 1, 10)],
    attachments: ['attachments/a.pdf'],
    snapshot: { header: storedHeader(stored), rows: [row('Papier', 1, 10)], attachments: ['attachments/a.pdf'] },
  };

  it.each([
    ['nothing changed', {}, false],
    ['the notes', { header: { ...saved.header, notes: '' } }, true],
    ['the category', { header: { ...saved.header, category: 'Reiskosten' } }, true],
    ['a row', { rows: [row('Papier', 2, 10)] }, true],
    ['a row added', { rows: [row('Papier', 1, 10), newLine()] }, true],
    ['the receipt removed', { attachments: [] }, true],
  ] as [string, Partial<FormState>, boolean][])('an existing expense: %s', (_, change, expected) => {
    expect(hasUnsavedChanges({ ...saved, ...change })).toBe(expected);
  });

  it.each([
    [[newLine()], '2026-03-01', false],
    [[row('Papier', 1, 10)], '2026-03-01', true],
    [[row('Papier', 1, 10)], '', false],
    [[row(' ', 1, 10), row('Inkt', 0, 5)], '2026-03-01', false],
  ])('a new expense with %j on %j: %s', (rows, date, expected) => {
    const header = { ...initialHeader(null, '2026-03-01'), date };
    expect(hasUnsavedChanges({ isNew: true, header, rows, attachments: [], snapshot: saved.snapshot })).toBe(expected);
  });
});

describe('what a save sends', () => {
  const header = { business_id: '', date: '2026-04-01', category: 'Apparatuur', payment_method: 'card' as const, notes: '' };
  const valid = [row('Muis', 2, 10), row('Kabel', 1, 5, 9)];

  it('a new expense: the first row describes it, empty fields are left out', () => {
    expect(createdExpense('comp', header, valid, ['attachments/r.pdf'])).toEqual({
      id: '',
      company_id: 'comp',
      business_id: null,
      date: '2026-04-01',
      description: 'Muis',
      amount: 2500,
      vat_amount: 465,
      category: 'Apparatuur',
      payment_method: 'card',
      receipt_path: 'attachments/r.pdf',
      notes: null,
      paid_at: null,
      created_at: '',
    });
  });

  it('an existing expense keeps its identity and drops a removed receipt', () => {
    const record = expense({ id: 'e9', created_at: 'then', receipt_path: 'attachments/old.pdf' });
    const sent = updatedExpense(record, { ...header, business_id: 'b1', notes: 'x' }, valid, [], true);
    expect(sent).toMatchObject({ id: 'e9', created_at: 'then', business_id: 'b1', notes: 'x', receipt_path: null, amount: 2500 });
  });

  it('an existing expense whose rows were left alone keeps its description, amount and VAT', () => {
    const record = expense({ description: 'Oude bon', amount: 10000, vat_amount: 1500 });
    const sent = updatedExpense(record, { ...header, notes: 'x' }, [row('Oude bon', 1, 100, 9)], [], false);
    expect(sent).toMatchObject({ description: 'Oude bon', amount: 10000, vat_amount: 1500, notes: 'x', category: 'Apparatuur' });
  });
});

describe('opening a receipt', () => {
  it.each([
    ['attachments/a.pdf', null],
    ['attachments/a.JPEG', null],
    ['attachments/a.xlsx', null],
    ['attachments/a.sh', 'bestanden van het type .sh worden niet geopend.'],
    ['attachments/a.pdf.desktop', 'bestanden van het type .desktop worden niet geopend.'],
    ['attachments/README', 'een bestand zonder extensie wordt niet geopend.'],
  ])('%s: %j', (path, refusal) => {
    expect(receiptOpenRefusal(path)).toBe(refusal);
  });
});
