import { getCreditNoteLines, getExpenseLines, getInvoiceLines } from '../../lib/commands';
import type { CreditNote, Expense, Invoice } from '../../lib/types';
import { countsForVat, type VatReturnInput } from './vatReturn';

// Which document lines the VAT page needs for one year. A return of any
// period of that year reads only the lines of the documents dated in it, and
// a credit note also reads the rates of the invoice it credits, which may be
// of an earlier year. Which documents count is the return's rule (`countsForVat`).

export interface LineRequests {
  invoiceIds: string[];
  creditNoteIds: string[];
  expenseIds: string[];
}

export interface LoadedLineIds {
  invoices: ReadonlySet<string>;
  creditNotes: ReadonlySet<string>;
  expenses: ReadonlySet<string>;
}

type DocumentLists = { invoices: Invoice[]; credit_notes: CreditNote[]; expenses: Expense[] };

/**
 * The latest year that holds a document of the return by its own date (not
 * a payment year), or null when there is none.
 */
export function latestDocumentYear(lists: DocumentLists): number | null {
  const dates = [
    ...lists.invoices.filter(countsForVat.invoice).map((i) => i.invoice_date),
    ...lists.credit_notes.filter(countsForVat.creditNote).map((c) => c.credit_note_date),
    ...lists.expenses.map((e) => e.date),
  ];
  const years = dates.map((d) => Number(d.slice(0, 4))).filter((y) => Number.isInteger(y) && y > 0);
  return years.length > 0 ? Math.max(...years) : null;
}

export function linesNeededForYear(
  lists: DocumentLists,
  year: number,
  loaded: LoadedLineIds,
): LineRequests {
  const y = String(year).padStart(4, '0');
  const invoiceIds = new Set<string>();
  for (const i of lists.invoices) {
    if (countsForVat.invoice(i) && i.invoice_date.startsWith(y)) invoiceIds.add(i.id);
  }
  const creditNoteIds: string[] = [];
  for (const c of lists.credit_notes) {
    if (!countsForVat.creditNote(c) || !c.credit_note_date.startsWith(y)) continue;
    creditNoteIds.push(c.id);
    invoiceIds.add(c.original_invoice_id);
  }
  const expenseIds = lists.expenses.filter((e) => e.date.startsWith(y)).map((e) => e.id);
  return {
    invoiceIds: [...invoiceIds].filter((id) => !loaded.invoices.has(id)),
    creditNoteIds: creditNoteIds.filter((id) => !loaded.creditNotes.has(id)),
    expenseIds: expenseIds.filter((id) => !loaded.expenses.has(id)),
  };
}

// Lines requests in flight at a time.
const LINE_REQUESTS = 16;

/**
 * Reads the lines of `year` that `input` does not hold yet, a few at a time,
 * and answers `input` with them added. Once `stillWanted` turns false no
 * further request starts, so the user's next year need not wait for this
 * one; what was read is kept all the same, and `complete` tells whether
 * every line of the year is in.
 */
export async function readYearLines(
  input: VatReturnInput,
  year: number,
  stillWanted: () => boolean,
): Promise<{ input: VatReturnInput; complete: boolean }> {
  const invoiceLines = { ...input.invoice_lines_by_invoice_id };
  const noteLines = { ...input.credit_note_lines_by_credit_note_id };
  const expenseLines = { ...input.expense_lines_by_expense_id };
  const wanted = linesNeededForYear(input, year, {
    invoices: new Set(Object.keys(invoiceLines)),
    creditNotes: new Set(Object.keys(noteLines)),
    expenses: new Set(Object.keys(expenseLines)),
  });
  const tasks: (() => Promise<void>)[] = [
    ...wanted.invoiceIds.map((id) => async () => void (invoiceLines[id] = await getInvoiceLines(id))),
    ...wanted.creditNoteIds.map((id) => async () => void (noteLines[id] = await getCreditNoteLines(id))),
    ...wanted.expenseIds.map((id) => async () => void (expenseLines[id] = await getExpenseLines(id))),
  ];
  let complete = true;
  await forEachLimited(tasks, LINE_REQUESTS, async (task) => {
    if (stillWanted()) await task();
    else complete = false;
  });
  return {
    input: {
      ...input,
      invoice_lines_by_invoice_id: invoiceLines,
      credit_note_lines_by_credit_note_id: noteLines,
      expense_lines_by_expense_id: expenseLines,
    },
    complete,
  };
}

/**
 * Runs `task` for every item with at most `limit` running at a time, so a
 * year of documents does not flood the bridge; the first failure rejects and
 * starts no further tasks.
 */
export async function forEachLimited<T>(items: readonly T[], limit: number, task: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  let failed = false;
  const worker = async () => {
    while (!failed && next < items.length) {
      const item = items[next++];
      try {
        await task(item);
      } catch (e) {
        failed = true;
        throw e;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
}
