import { documentTotals, lineTotalCents, lineVatCents, unitPriceCents, type DocumentTotals } from '../../lib/money';
import { fileNameOf } from '../../lib/pdfExport';
import type { Expense, ExpenseLine, PaymentMethodValue } from '../../lib/types';

// The expense editor's form: header, rows, the saved snapshot and what is sent.

export interface ExpenseHeader {
  business_id: string;
  date: string;
  category: string;
  payment_method: PaymentMethodValue;
  notes: string;
}

export interface ExpenseRow {
  /** Only for lines read back from the database. */
  id?: string | null;
  description: string;
  quantity: number;
  /** Euros. */
  unit_price: number;
  vat_rate: number;
}

export interface Snapshot {
  header: ExpenseHeader;
  rows: ExpenseRow[];
  attachments: string[];
}

export const VAT_RATES = [21, 9, 0] as const;

export const newRow = (): ExpenseRow => ({ description: '', quantity: 1, unit_price: 0, vat_rate: 21 });

export function initialHeader(expense: Expense | null, today: string): ExpenseHeader {
  if (!expense) return { business_id: '', date: today, category: 'other', payment_method: 'bank_transfer', notes: '' };
  return {
    business_id: expense.business_id ?? '',
    date: expense.date || today,
    category: expense.category || 'other',
    payment_method: expense.payment_method || 'bank_transfer',
    notes: expense.notes ?? '',
  };
}

/** The header as stored, which the snapshot holds (not the resolved category). */
export function storedHeader(expense: Expense): ExpenseHeader {
  return {
    business_id: expense.business_id ?? '',
    date: expense.date,
    category: expense.category,
    payment_method: expense.payment_method,
    notes: expense.notes ?? '',
  };
}

export function rowsFromLines(lines: ExpenseLine[]): ExpenseRow[] {
  return lines.map((l) => ({
    id: l.id ?? null,
    description: l.description,
    quantity: l.quantity,
    unit_price: l.unit_price / 100,
    vat_rate: l.vat_rate,
  }));
}

/** The rate of 0, 9 and 21 nearest to the stored VAT share; a tie takes the lower rate. */
export function nearestVatRate(amount: number, vatAmount: number): number {
  if (!(amount > 0 && vatAmount > 0)) return 0;
  const share = (vatAmount / amount) * 100;
  let best = 0;
  for (const rate of [9, 21]) if (Math.abs(share - rate) < Math.abs(share - best)) best = rate;
  return best;
}

/** The one row that stands for an expense stored without lines. */
export function derivedRow(expense: Expense): ExpenseRow {
  return {
    description: expense.description,
    quantity: 1,
    unit_price: expense.amount / 100,
    vat_rate: nearestVatRate(expense.amount, expense.vat_amount),
  };
}

const asMoneyLine = (r: ExpenseRow) => ({ quantity: r.quantity, unitPrice: r.unit_price, vatRate: r.vat_rate });

/** A row's amount excluding VAT, its VAT, and what its "TOTAAL" cell shows (both together). */
export function rowMoney(row: ExpenseRow): { amount: number; vat: number; total: number } {
  const amount = lineTotalCents(asMoneyLine(row));
  const vat = lineVatCents(amount, row.vat_rate);
  return { amount, vat, total: amount + vat };
}

export function rowsTotals(rows: ExpenseRow[]): DocumentTotals {
  return documentTotals(rows.map(asMoneyLine));
}

/** Rows that are saved: a description, a quantity and a price; the others are dropped. */
export function isValidRow(row: ExpenseRow): boolean {
  return row.description.trim() !== '' && row.quantity > 0 && row.unit_price > 0;
}

export function linesFromRows(rows: ExpenseRow[], expenseId: string): ExpenseLine[] {
  return rows.map((r) => ({
    id: r.id ?? '',
    expense_id: expenseId,
    description: r.description,
    quantity: r.quantity,
    unit_price: unitPriceCents(r.unit_price),
    vat_rate: r.vat_rate,
    total: rowMoney(r).amount,
  }));
}

function sameRows(a: ExpenseRow[], b: ExpenseRow[]): boolean {
  const norm = (rows: ExpenseRow[]) => rows.map((r) => ({ ...r, id: r.id ?? null }));
  return JSON.stringify(norm(a)) === JSON.stringify(norm(b));
}

function sameHeader(a: ExpenseHeader, b: ExpenseHeader): boolean {
  return (
    a.business_id === b.business_id &&
    a.date === b.date &&
    a.category === b.category &&
    a.payment_method === b.payment_method &&
    a.notes === b.notes
  );
}

export interface FormState {
  isNew: boolean;
  header: ExpenseHeader;
  rows: ExpenseRow[];
  attachments: string[];
  snapshot: Snapshot;
}

export function hasUnsavedChanges(f: FormState): boolean {
  if (f.isNew) return f.rows.some(isValidRow) && f.header.date !== '';
  return (
    !sameHeader(f.header, f.snapshot.header) ||
    !sameRows(f.rows, f.snapshot.rows) ||
    f.attachments.join('\n') !== f.snapshot.attachments.join('\n')
  );
}

const orNull = (text: string) => (text === '' ? null : text);

/** The expense fields a save writes, from the header, the valid rows and the receipt. */
function savedFields(header: ExpenseHeader, valid: ExpenseRow[], attachments: string[]) {
  const totals = rowsTotals(valid);
  return {
    business_id: orNull(header.business_id),
    date: header.date,
    category: header.category,
    description: valid[0]?.description ?? '',
    amount: totals.subtotal,
    vat_amount: totals.vatTotal,
    payment_method: header.payment_method,
    receipt_path: attachments[0] ?? null,
    notes: orNull(header.notes),
  };
}

export function updatedExpense(record: Expense, header: ExpenseHeader, valid: ExpenseRow[], attachments: string[]): Expense {
  return { ...record, ...savedFields(header, valid, attachments) };
}

export function createdExpense(companyId: string, header: ExpenseHeader, valid: ExpenseRow[], attachments: string[]): Expense {
  return { id: '', company_id: companyId, ...savedFields(header, valid, attachments), paid_at: null, created_at: '' };
}

/** The receipt kinds of the file dialog; only these are handed to the system's opener. */
export const RECEIPT_EXTENSIONS = ['pdf', 'jpg', 'jpeg', 'png', 'doc', 'docx', 'xls', 'xlsx'] as const;

/** The file's extension in lower case, or empty text when it has none. */
export function fileExtension(path: string): string {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

/** Why a receipt may not be opened, or null when it may. */
export function receiptOpenRefusal(path: string): string | null {
  const ext = fileExtension(path);
  if ((RECEIPT_EXTENSIONS as readonly string[]).includes(ext)) return null;
  return ext === ''
    ? 'een bestand zonder extensie wordt niet geopend.'
    : `bestanden van het type .${ext} worden niet geopend.`;
}
