import { CircleCheck, FileText, List, Loader2, Save, Trash2, Upload, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { ActionBar, type ActionBarAction } from '../../components/ActionBar';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { DateInput } from '../../components/DateInput';
import { FrontLoading } from '../../components/FrontLoading';
import { LoadFailedScreen } from '../../components/LoadFailedScreen';
import { AddLineButton, LineTable, type LineTableTexts } from '../../components/LineTable';
import { NotesCard } from '../../components/NotesCard';
import { TotalsList } from '../../components/TotalsCard';
import {
  createExpenseWithLines,
  deleteExpense,
  getAttachmentPath,
  getBusinesses,
  getCompany,
  getExpense,
  getExpenseCategories,
  getExpenseLines,
  markExpenseAsPaid,
  updateExpense,
} from '../../lib/commands';
import { deleteAttachments, useAttachmentCopies } from '../../lib/attachmentCopies';
import { failureText } from '../../lib/failureText';
import { dateRefusal, emptyDateRefusal, todayIso } from '../../lib/dates';
import { fromStored, keptLines, linesEqual, linesRefusal, newLine, type EditorLine } from '../../lib/lines';
import type { FrontProps } from '../../lib/navigation';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import { linesTypedSince, useShownOpening } from '../../lib/typedSince';
import { asStored } from '../../lib/asStored';
import { fileNameOf } from '../../lib/pdfExport';
import { askDialog, openFileDialog, openPath } from '../../lib/services';
import type { Business, Company, Expense, ExpenseCategory, PaymentMethodValue } from '../../lib/types';
import { asSave, type SaveUnderWay } from '../../lib/saves';
import { mayDiscard, useReopen } from '../../lib/unsavedChanges';
import { paymentMethodLabels } from '../../lib/vocab';
import { categoryEntries, startingCategory } from './categories';
import {
  createdExpense,
  derivedRow,
  formChanged,
  hasUnsavedChanges,
  initialHeader,
  linesFromRows,
  receiptOpenRefusal,
  RECEIPT_EXTENSIONS,
  rowMoney,
  storedHeader,
  updatedExpense,
  type ExpenseHeader,
  type Snapshot,
} from './expenseForm';
import { deleteQuestion } from './listRules';

interface Form {
  header: ExpenseHeader;
  rows: EditorLine[];
  attachments: string[];
  snapshot: Snapshot;
}

function blankForm(): Form {
  const header = initialHeader(null, todayIso());
  return { header, rows: [newLine()], attachments: [], snapshot: { header, rows: [newLine()], attachments: [] } };
}

const PRICE_LABEL = 'Prijs per stuk';
const LINE_TEXTS: LineTableTexts = {
  heads: ['OMSCHRIJVING', 'AANTAL', 'PRIJS PER STUK', 'BTW', 'TOTAAL'],
  price: PRICE_LABEL,
  remove: (n) => `Regel ${n} verwijderen`,
  descriptionPlaceholder: 'Bijv. Kantoorartikelen',
};
/** An expense row's "TOTAAL" includes its VAT. */
const rowTotal = (row: EditorLine) => rowMoney(row).total;

const labelClass = 'mb-1 block text-sm font-medium text-text-primary';
const fieldClass = 'w-full px-3 py-2 text-sm';

export function ExpenseEditor({ record: opened, opened: openings, dispatch }: FrontProps<'expense_editor'>) {
  const [record, setRecord] = useState<Expense | null>(opened);
  const [form, setForm] = useState<Form>(blankForm);
  const [removed, setRemoved] = useState<string[]>([]);
  const [company, setCompany] = useState<Company | null>(null);
  const [suppliers, setSuppliers] = useState<Business[]>([]);
  const [categories, setCategories] = useState<ExpenseCategory[]>([]);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // Receipts copied into the data folder during this edit that no saved
  // expense refers to yet, and the one being copied.
  const copies = useAttachmentCopies();
  const resetCopies = copies.reset;

  const isNew = record === null;
  const paid = !!record?.paid_at;
  // A receipt being copied counts as the receipt it will be.
  const shownForm = copies.copying === null ? form : { ...form, attachments: [...form.attachments, copies.copying] };
  const unsaved = !failed && hasUnsavedChanges({ isNew, ...shownForm });
  // Leaving asks once anything was typed or chosen, also in a new expense that could not be saved yet.
  const typed = !failed && formChanged(shownForm);

  // The async flows read the form as it is when they get to it, not as it was
  // when they started.
  const latest = useRef({ record, form, removed, company, unsaved, typed, paid });
  latest.current = { record, form, removed, company, unsaved, typed, paid };
  const loadRun = useRef(0);
  const shownOpening = useShownOpening();

  const onSave = useCallback(() => dispatch({ type: 'saved', screen: 'expense_editor' }), [dispatch]);
  const onClose = useCallback(() => dispatch({ type: 'close', screen: 'expense_editor' }), [dispatch]);

  /** Reads what the form needs and puts the expense as stored (or a new one) in it. */
  const load = useCallback(async (handed: Expense | null) => {
    const run = ++loadRun.current;
    setLoading(true);
    setFailed(false);
    let expense: Expense | null;
    try {
      expense = handed && (await asStored(handed, () => getExpense(handed.id)));
    } catch (e) {
      console.error('Failed to load expense data:', e);
      if (run === loadRun.current) {
        setFailed(true);
        setLoading(false);
      }
      return;
    }
    if (run !== loadRun.current) return;
    setRecord(expense);
    const header = initialHeader(expense, todayIso());
    const attachments = expense?.receipt_path ? [expense.receipt_path] : [];
    let rows = [newLine()];
    let snapshotRows = rows;
    try {
      const comp = await getCompany();
      if (run !== loadRun.current) return;
      setCompany(comp);
      const [businesses, lines, cats] = await Promise.allSettled([
        getBusinesses(),
        expense ? getExpenseLines(expense.id) : Promise.resolve([]),
        getExpenseCategories(comp.id),
      ]);
      if (run !== loadRun.current) return;
      if (businesses.status === 'fulfilled') setSuppliers(businesses.value.filter((b) => b.is_supplier));
      if (cats.status === 'fulfilled') {
        setCategories(cats.value);
        header.category = startingCategory(header.category, cats.value, expense === null);
      }
      if (lines.status === 'fulfilled' && lines.value.length > 0) rows = snapshotRows = lines.value.map(fromStored);
      else if (expense && lines.status === 'fulfilled') rows = snapshotRows = [derivedRow(expense)];
      for (const r of [businesses, lines, cats]) if (r.status === 'rejected') throw r.reason;
    } catch (e) {
      console.error('Failed to load expense data:', e);
      if (run === loadRun.current) setFailed(true);
    } finally {
      if (run === loadRun.current) {
        setForm({
          header,
          rows,
          attachments,
          snapshot: { header: expense ? storedHeader(expense) : header, rows: snapshotRows, attachments },
        });
        setRemoved([]);
        setLoading(false);
      }
    }
  }, []);

  const start = useCallback(
    (expense: Expense | null) => {
      shownOpening.next();
      resetCopies();
      setRecord(expense);
      setError(null);
      void load(expense);
    },
    [load, resetCopies, shownOpening],
  );

  const initial = useRef(opened);
  useEffect(() => {
    start(initial.current);
  }, [start]);
  // Opening the editor again, from the frame, asks before unsaved input goes.
  useReopen(opened, openings, () => !latest.current.paid && latest.current.typed, start);

  const setHeader = <K extends keyof ExpenseHeader>(key: K, value: ExpenseHeader[K]) =>
    setForm((f) => ({ ...f, header: { ...f.header, [key]: value } }));
  const setRows = (rows: EditorLine[]) => setForm((f) => ({ ...f, rows }));

  /** Stores the form, as part of the save `within` when given; false when nothing could be stored or a step failed. */
  const save = async (within?: SaveUnderWay): Promise<boolean> => {
    const { form: pressed, company: comp, removed: gone } = latest.current;
    let f = pressed;
    let current = latest.current.record;
    const dateProblem = dateRefusal(f.header.date, 'Datum');
    if (dateProblem) {
      setError(dateProblem);
      return false;
    }
    // A line the save would refuse is named here, before any command runs.
    const refusal = linesRefusal(f.rows, PRICE_LABEL, comp);
    if (refusal) {
      setError(refusal);
      return false;
    }
    const valid = keptLines(f.rows);
    if (valid.length === 0) {
      setError('Voeg ten minste één uitgaveregel toe met omschrijving, aantal en prijs.');
      return false;
    }
    setSaving(true);
    setError(null);
    const shown = shownOpening.sent();
    let sending: string[] = [];
    let stored = false;
    try {
      // The copy it waits for, the expense and the receipts it drops are one
      // save: the program's end waits for all of it.
      const steps = await asSave(async () => {
        // A receipt still being copied is stored with the expense: the save
        // waits for it, and a copy that failed (the form says so) stops it.
        const copy = await copies.copyForSave();
        if (copy === null) return null;
        if (copy && !f.attachments.includes(copy)) f = { ...f, attachments: [...f.attachments, copy] };
        // The receipts the save refers to are its own while it runs, so another
        // opening meanwhile does not delete them; once the expense is stored they
        // are kept, whatever fails after.
        sending = copies.take(f.attachments);
        if (current) {
          // Rows left as they were are not written again, and the stored amount and VAT stay.
          const rowsChanged = !linesEqual(f.rows, f.snapshot.rows);
          const sent = updatedExpense(current, f.header, valid, f.attachments, rowsChanged);
          // One command stores the amounts with the lines they add up from.
          await updateExpense(sent, rowsChanged ? linesFromRows(valid, current.id) : undefined);
          stored = true;
          // The next save lays its form over what is stored now.
          if (shown()) setRecord(sent);
        } else {
          current = await createExpenseWithLines({
            expense: createdExpense(comp?.id ?? '', f.header, valid, f.attachments),
            lines: linesFromRows(valid, ''),
          });
          stored = true;
          // At once: should a later step fail, the next save updates this
          // expense instead of creating a second one.
          if (shown()) setRecord(current);
        }
        // The receipts it dropped go as soon as it is stored, not behind the read.
        return { stored: current, dropped: deleteAttachments(gone) };
      }, within);
      if (steps === null) return false;
      current = steps.stored;
      const { dropped } = steps;
      const back = shown() ? await getExpenseLines(current.id) : [];
      if (shown()) {
        const rows = back.length > 0 ? back.map(fromStored) : valid;
        // The header and receipt were stored as sent, so they stay as shown; the
        // rows read back come with what was typed in them while the save ran.
        setForm((now) => ({
          ...now,
          rows: back.length > 0 ? linesTypedSince({ lines: rows, from: valid }, f.rows, now.rows) : now.rows,
          snapshot: { header: f.header, rows, attachments: f.attachments },
        }));
      }
      await dropped;
      if (shown()) setRemoved((now) => now.filter((p) => !gone.includes(p)));
      onSave();
      // What was to follow the save belongs to the form it was sent from.
      return shown();
    } catch (e) {
      if (!stored) copies.giveBack(sending, shown());
      console.error('Failed to save:', e);
      setError(`Fout bij opslaan: ${failureText(e)}`);
      return false;
    } finally {
      setSaving(false);
    }
  };

  // An action's answer for an opening no longer shown is stored and reaches
  // the lists; the form on screen stays as it is.
  const markPaid = async () => {
    const shown = shownOpening.sent();
    try {
      const yes = await askDialog('Weet je zeker dat je deze uitgave wilt markeren als betaald?', {
        title: 'Uitgave Markeren als Betaald',
        kind: 'warning',
      });
      if (!yes) return;
      const savedFirst = latest.current.unsaved;
      // The change and its payment are one save: the program's end waits for both.
      const id = await asSave(async (within) => {
        if (savedFirst && !(await save(within))) return null;
        const stored = latest.current.record?.id;
        if (stored) await markExpenseAsPaid(stored);
        return stored ?? null;
      });
      if (!id) return;
      onSave();
      if (!shown()) return;
      const now = await getExpense(id);
      if (now && shown()) {
        setRecord(now);
        if (!savedFirst) await load(now);
      }
    } catch (e) {
      console.error('Failed to mark as paid:', e);
      setError('Fout bij markeren als betaald.');
    }
  };

  const remove = async () => {
    const current = latest.current.record;
    if (!current) return;
    const shown = shownOpening.sent();
    try {
      const yes = await askDialog(deleteQuestion(current.description), { title: 'Uitgave verwijderen', kind: 'warning' });
      if (!yes) return;
      await deleteExpense(current.id);
      onSave();
      if (shown()) onClose();
    } catch (e) {
      console.error('Failed to delete:', e);
      setError('Kon uitgave niet verwijderen. Probeer het opnieuw.');
    }
  };

  const back = async () => {
    const { paid: isPaid, typed: changed } = latest.current;
    if (await mayDiscard(!isPaid && changed)) onClose();
  };

  const once = useOneAtATime();

  const addReceipt = async () => {
    let path: string | null;
    try {
      path = await openFileDialog({
        directory: false,
        multiple: false,
        filters: [{ name: 'Documents', extensions: [...RECEIPT_EXTENSIONS] }],
      });
    } catch (e) {
      console.error('Failed to select file:', e);
      return;
    }
    if (!path) return;
    try {
      // A copy for a form no longer shown belongs to no expense.
      await copies.copy(path, shownOpening.sent(), (relative) =>
        setForm((f) => ({ ...f, attachments: [...f.attachments, relative] })),
      );
    } catch (e) {
      console.error('Failed to copy file:', e);
      setError(`Fout bij kopiëren van bestand: ${failureText(e)}`);
    }
  };

  const openReceipt = async (relative: string) => {
    try {
      // Only the kinds the file dialog offers go to the system's opener.
      const refusal = receiptOpenRefusal(relative);
      if (refusal) throw refusal;
      await openPath(await getAttachmentPath(relative));
    } catch (e) {
      console.error('Failed to open attachment:', e);
      setError(`Fout bij openen van bestand: ${failureText(e)}`);
    }
  };

  const removeReceipt = (relative: string) => {
    setForm((f) => ({ ...f, attachments: f.attachments.filter((p) => p !== relative) }));
    // A copy no saved expense refers to goes at once; a stored receipt only with the save.
    if (copies.isUnsaved(relative)) void copies.discard([relative]);
    else setRemoved((r) => [...r, relative]);
  };

  if (loading) return <FrontLoading screen="expense_editor" />;

  const title = isNew ? 'Nieuwe Uitgave' : 'Uitgave Bewerken';
  if (failed) return <LoadFailedScreen screen="expense_editor" title={title} onBack={onClose} />;

  const canSave = !paid && unsaved;
  // A new expense with lines waits only for its date: the reason says which field.
  const waitsForDate = isNew && form.header.date === '' && keptLines(form.rows).length > 0;
  const actions: ActionBarAction[] = [
    {
      id: 'paid',
      label: paid ? 'Betaald' : 'Markeer betaald',
      icon: <CircleCheck size={16} />,
      variant: 'success',
      tooltip: 'Markeren als betaald',
      disabled: isNew || paid,
      disabledReason: paid ? 'Deze uitgave is al gemarkeerd als betaald.' : 'Sla de uitgave eerst op.',
      onClick: markPaid,
    },
    {
      id: 'delete',
      label: 'Verwijderen',
      icon: <Trash2 size={16} />,
      variant: 'danger',
      disabled: isNew,
      disabledReason: 'Sla de uitgave eerst op.',
      onClick: remove,
    },
    {
      id: 'save',
      label: 'Opslaan',
      icon: <Save size={16} />,
      align: 'right',
      primary: canSave,
      disabled: !canSave,
      disabledReason: paid
        ? 'Betaalde uitgaven kunnen niet meer worden bewerkt.'
        : waitsForDate
          ? emptyDateRefusal('Datum')
          : 'Geen wijzigingen om op te slaan.',
      loading: saving,
      onClick: () => save(),
    },
  ];

  const { header, rows, attachments } = form;
  const copying = copies.copying;
  const entries = categoryEntries(categories, isNew ? null : form.snapshot.header.category);

  return (
    <div data-testid="front-expense_editor" className="flex h-screen flex-col bg-bg">
      <ActionBar actions={actions} busy={saving} onBack={back} />
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto max-w-5xl space-y-6 p-6">
          <h1 className="text-2xl font-bold text-text-primary">{title}</h1>
          {error && (
            <AlertBanner variant="error" onDismiss={() => setError(null)}>
              {error}
            </AlertBanner>
          )}

          <Card>
            <h2 className="mb-4 text-lg font-semibold text-text-primary">Uitgavegegevens</h2>
            <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
              <div>
                <label htmlFor="expense-supplier" className={labelClass}>
                  Leverancier
                </label>
                <select
                  id="expense-supplier"
                  className={fieldClass}
                  disabled={paid}
                  value={header.business_id}
                  onChange={(e) => setHeader('business_id', e.target.value)}
                >
                  <option value="">Geen leverancier</option>
                  {suppliers.map((b) => (
                    <option key={b.id} value={b.id}>
                      {b.name}
                    </option>
                  ))}
                </select>
              </div>
              <div>
                <label htmlFor="expense-date" className={labelClass}>
                  Datum *
                </label>
                <DateInput
                  id="expense-date"
                  className="w-full text-sm"
                  disabled={paid}
                  value={header.date}
                  onChange={(date) => setHeader('date', date)}
                />
              </div>
              <div>
                <label htmlFor="expense-category" className={labelClass}>
                  Categorie *
                </label>
                <select
                  id="expense-category"
                  className={fieldClass}
                  disabled={paid}
                  value={header.category}
                  onChange={(e) => setHeader('category', e.target.value)}
                >
                  {entries.length === 0 ? (
                    <option value={header.category}>Geen categorieën beschikbaar</option>
                  ) : (
                    entries.map((c) => (
                      <option key={c.value} value={c.value}>
                        {c.label}
                      </option>
                    ))
                  )}
                </select>
                {categories.length === 0 && !paid && (
                  <p className="mt-1 text-xs text-text-muted">Voeg categorieën toe in Instellingen</p>
                )}
              </div>
            </div>
            <div className="mt-4 md:w-1/3">
              <label htmlFor="expense-payment" className={labelClass}>
                Betaalmethode *
              </label>
              <select
                id="expense-payment"
                className={fieldClass}
                disabled={paid}
                value={header.payment_method}
                onChange={(e) => setHeader('payment_method', e.target.value as PaymentMethodValue)}
              >
                {Object.entries(paymentMethodLabels).map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            </div>
          </Card>

          <Card>
            <div className="mb-4 flex items-center justify-between">
              <h2 className="flex items-center gap-2 text-lg font-semibold text-text-primary">
                <List size={18} />
                Uitgaveregels
              </h2>
              {!paid && <AddLineButton onClick={() => setRows([...rows, newLine()])} />}
            </div>
            <LineTable
              lines={rows}
              onChange={setRows}
              editable={!paid}
              settings={company}
              onRefuse={setError}
              texts={LINE_TEXTS}
              multilineDescription={false}
              zeroShown={false}
              totalOf={rowTotal}
            />
            <div className="mt-4">
              <TotalsList lines={rows} subtotalLabel="Subtotaal:" vatLabel="BTW:" totalLabel="Totaal:" settings={company} />
            </div>
          </Card>

          <NotesCard
            id="expense-notes"
            placeholder="Extra informatie..."
            rows={4}
            value={header.notes}
            disabled={paid}
            onChange={(v) => setHeader('notes', v)}
          />

          <Card>
            <div className="mb-4 flex items-center justify-between">
              <h2 className="text-lg font-semibold text-text-primary">Bijlage</h2>
              {attachments.length === 0 && copying === null && !paid && (
                <button type="button" className="btn-secondary px-3 py-1.5 text-sm" onClick={onPress(() => once('receipt', addReceipt))}>
                  <Upload size={16} />
                  Bestand toevoegen
                </button>
              )}
            </div>
            {copying !== null ? (
              <div role="status" aria-busy="true" className="flex items-center gap-2 rounded-lg border border-border p-3 text-sm text-text-secondary md:w-1/2">
                <Loader2 size={18} className="shrink-0 animate-spin text-accent-primary" />
                <span className="truncate">{copying} wordt gekopieerd...</span>
              </div>
            ) : attachments.length === 0 ? (
              <div className="flex flex-col items-center py-6 text-center text-text-muted">
                <Upload size={28} className="mb-2" />
                <p className="text-sm text-text-secondary">Geen bijlage toegevoegd</p>
                <p className="text-xs">Klik op &quot;Bestand toevoegen&quot; om een bon of factuur te uploaden</p>
              </div>
            ) : (
              <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
                {attachments.map((path) => (
                  <div key={path} className="flex items-center gap-2 rounded-lg border border-border p-3">
                    <button
                      type="button"
                      title="Klik om te openen"
                      className="flex min-w-0 flex-1 items-center gap-2 text-left text-sm text-text-primary hover:text-accent-primary"
                      onClick={onPress(() => once(`open:${path}`, () => openReceipt(path)))}
                    >
                      <FileText size={18} className="shrink-0 text-accent-primary" />
                      <span className="truncate">{fileNameOf(path)}</span>
                    </button>
                    {!paid && (
                      <button
                        type="button"
                        title="Verwijderen"
                        aria-label={`Bijlage ${fileNameOf(path)} verwijderen`}
                        className="rounded p-1 text-text-muted hover:bg-danger/10 hover:text-danger"
                        onClick={onPress(() => removeReceipt(path))}
                      >
                        <X size={16} />
                      </button>
                    )}
                  </div>
                ))}
              </div>
            )}
          </Card>
        </div>
      </div>
    </div>
  );
}
