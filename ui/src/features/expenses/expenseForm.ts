import { keptLines, linesEqual, sameFields, storedFields, type EditorLine } from '../../lib/lines';
import { documentTotals, lineTotalCents, lineVatCents } from '../../lib/money';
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

export interface Snapshot {
  header: ExpenseHeader;
  rows: EditorLine[];
  attachments: string[];
}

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

/** The rate of 0, 9 and 21 nearest to the stored VAT share; a tie takes the lower rate. */
export function nearestVatRate(amount: number, vatAmount: number): number {
  if (!(amount > 0 && vatAmount > 0)) return 0;
  const share = (vatAmount / amount) * 100;
  let best = 0;
  for (const rate of [9, 21]) if (Math.abs(share - rate) < Math.abs(share - best)) best = rate;
  return best;
}

/** The one row that stands for an expense stored without lines. */
export function derivedRow(expense: Expense): EditorLine {
  return {
    description: expense.description,
    quantity: 1,
    unitPrice: expense.amount / 100,
    vatRate: nearestVatRate(expense.amount, expense.vat_amount),
  };
}

/** A row's amount excluding VAT, its VAT, and what its "TOTAAL" cell shows (both together). */
export function rowMoney(row: EditorLine): { amount: number; vat: number; total: number } {
  const amount = lineTotalCents(row);
  const vat = lineVatCents(amount, row.vatRate);
  return { amount, vat, total: amount + vat };
}

export function linesFromRows(rows: readonly EditorLine[], expenseId: string): ExpenseLine[] {
  return rows.map((r) => ({ id: r.id ?? '', expense_id: expenseId, ...storedFields(r) }));
}

export interface FormState {
  isNew: boolean;
  header: ExpenseHeader;
  rows: EditorLine[];
  attachments: string[];
  snapshot: Snapshot;
}

/** The header, rows or receipt differ from what was opened, loaded or last saved. */
export function formChanged(f: Omit<FormState, 'isNew'>): boolean {
  return (
    !sameFields(f.header, f.snapshot.header) ||
    !linesEqual(f.rows, f.snapshot.rows) ||
    f.attachments.join('\n') !== f.snapshot.attachments.join('\n')
  );
}

/** A new expense can be saved once it has a valid row and a date; a stored one once its form changed. */
export function hasUnsavedChanges(f: FormState): boolean {
  if (f.isNew) return keptLines(f.rows).length > 0 && f.header.date !== '';
  return formChanged(f);
}

const orNull = (text: string) => (text === '' ? null : text);

/** The expense fields a save writes, from the header, the valid rows and the receipt. */
function savedFields(header: ExpenseHeader, valid: readonly EditorLine[], attachments: string[]) {
  const totals = documentTotals(valid);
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

/**
 * The stored expense with the form laid over it. Its description, amount and
 * VAT follow the rows only when the user changed them: an expense stored
 * without lines would otherwise take the VAT of its derived row.
 */
export function updatedExpense(
  record: Expense,
  header: ExpenseHeader,
  valid: readonly EditorLine[],
  attachments: string[],
  rowsChanged: boolean,
): Expense {
  const fields = savedFields(header, valid, attachments);
  if (rowsChanged) return { ...record, ...fields };
  return { ...record, ...fields, description: record.description, amount: record.amount, vat_amount: record.vat_amount };
}

export function createdExpense(companyId: string, header: ExpenseHeader, valid: readonly EditorLine[], attachments: string[]): Expense {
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
