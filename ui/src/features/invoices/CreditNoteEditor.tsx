import { FileDown, Save, Send, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ActionBarAction } from '../../components/ActionBar';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { NotesCard } from '../../components/NotesCard';
import { TotalsCard } from '../../components/TotalsCard';
import { DateInput } from '../../components/DateInput';
import {
  createCreditNoteWithLines,
  deleteCreditNote,
  exportCreditNotePdf,
  getBusinesses,
  getCompany,
  getCreditNoteLines,
  getCreditNotes,
  getInvoice,
  getInvoices,
  updateCreditNote,
  updateCreditNoteStatus,
} from '../../lib/commands';
import { failureText } from '../../lib/failureText';
import { dateRefusal, todayIso } from '../../lib/dates';
import { formatCurrency } from '../../lib/format';
import { fromStored, keptLines, linesEqual, linesRefusal, newLine, storedFields } from '../../lib/lines';
import { documentTotals } from '../../lib/money';
import type { FrontProps, FrontRecords } from '../../lib/navigation';
import { runPdfExport } from '../../lib/pdfExport';
import { useToast } from '../../lib/toast';
import type { Business, Company, CreditNote, Invoice } from '../../lib/types';
import { alreadyCredited, overLimitText, overLimitWarning, remainingCredit } from './creditLimit';
import { Field, LinesCard, PRICE_LABEL } from './DocumentCards';
import { deleteDocument, markDocumentSent } from './documentFlows';
import { EditorScreen, LinkedDocumentBanner } from './EditorScreen';
import { creditLineRefusal } from './editorLines';
import { sentDateText } from './sentDate';
import { mayDiscard, useReopen } from '../../lib/unsavedChanges';
import { useShownOpening } from '../../lib/typedSince';
import { asStored } from '../../lib/asStored';
import { useLineForm } from './useLineForm';

type CreditNoteHeader = { credit_note_date: string; notes: string };
type Opened = FrontRecords['credit_note_editor'];

const existingOf = (r: Opened): CreditNote | null => ('creditNote' in r ? r.creditNote : null);

export function CreditNoteEditor({ record, opened, dispatch }: FrontProps<'credit_note_editor'>) {
  const showToast = useToast();
  const { header, setField, lines, setLines, snapshot, reset, answer, changed } = useLineForm<CreditNoteHeader>({
    credit_note_date: todayIso(),
    notes: '',
  });
  const [current, setCurrent] = useState<CreditNote | null>(existingOf(record));
  const [invoice, setInvoice] = useState<Invoice | null>(null);
  const [credited, setCredited] = useState(0);
  const [relation, setRelation] = useState<Business | null>(null);
  const [company, setCompany] = useState<Company | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [marking, setMarking] = useState(false);
  const [exporting, setExporting] = useState(false);
  const loads = useRef(0);
  const shownOpening = useShownOpening();

  /** Loads for an existing credit note, or for a new one against an invoice. */
  const load = useCallback(
    async (opening: Opened | { creditNote: CreditNote }) => {
      const run = ++loads.current;
      const live = () => run === loads.current;
      const handed = existingOf(opening);
      const source = 'invoice' in opening ? opening : null;
      setCurrent(handed);
      setError(null);
      setFailed(false);
      setLoading(true);
      try {
        const [businesses, loaded, invoices, notes] = await Promise.all([
          getBusinesses(),
          getCompany(),
          getInvoices(),
          getCreditNotes(),
        ]);
        // The credit notes just read come behind every write sent before.
        const note = handed && (await asStored(handed, async () => notes.find((c) => c.id === handed.id)));
        const invoiceId = note ? note.original_invoice_id : source?.invoice.id;
        const credits = invoices.find((i) => i.id === invoiceId) ?? source?.invoice ?? null;
        const stored = note ? await getCreditNoteLines(note.id) : null;
        if (!live()) return;
        setCurrent(note);
        setCompany(loaded);
        setInvoice(credits);
        setCredited(credits ? alreadyCredited(notes, credits.id, note?.id ?? null) : 0);
        const businessId = note ? note.business_id : credits?.business_id;
        setRelation(businesses.find((b) => b.id === businessId) ?? null);
        if (note) {
          reset({ credit_note_date: note.credit_note_date, notes: note.notes ?? '' }, (stored ?? []).map(fromStored));
        } else {
          const copied = source?.lines.map(fromStored) ?? [];
          reset({ credit_note_date: todayIso(), notes: '' }, copied.length > 0 ? copied : [newLine()]);
        }
      } catch (e) {
        console.error('Failed to load data:', e);
        if (live()) setFailed(true);
      } finally {
        if (live()) setLoading(false);
      }
    },
    [reset],
  );

  // Only the first opening; later ones come through useReopen.
  const firstOpening = useRef(record);
  useEffect(() => {
    void load(firstOpening.current);
  }, [load]);

  const locked = current?.status === 'sent';
  const editable = !locked;
  const dirty = current === null ? keptLines(lines).length > 0 : changed;
  const unsaved = !failed && editable && dirty;
  const remaining = invoice ? remainingCredit(invoice.total, credited) : 0;
  const shownTotal = documentTotals(lines).total;
  const overLimit = !!invoice && shownTotal > remaining;

  useReopen(record, opened, () => unsaved, (r) => {
    shownOpening.next();
    void load(r);
  });

  const save = async (): Promise<boolean> => {
    if (!editable) return false;
    const dateProblem = dateRefusal(header.credit_note_date, 'Creditnotadatum');
    if (dateProblem) {
      setError(dateProblem);
      return false;
    }
    const refusal = linesRefusal(lines, PRICE_LABEL, company);
    if (refusal) {
      setError(refusal);
      return false;
    }
    const kept = keptLines(lines);
    if (kept.length === 0) {
      setError('Voeg ten minste één regel toe met omschrijving, aantal en prijs.');
      return false;
    }
    // What the native side would refuse of the lines is named here, before any command runs.
    const lineRefusal = creditLineRefusal(kept);
    if (lineRefusal) {
      setError(lineRefusal);
      return false;
    }
    const keptTotal = documentTotals(kept).total;
    if (invoice && keptTotal > remaining) {
      setError(overLimitText(keptTotal, invoice.invoice_number, remaining));
      return false;
    }
    setError(null);
    setSaving(true);
    const notes = header.notes === '' ? null : header.notes;
    const sent = kept.map(storedFields);
    // The form as it goes out: what is typed while the save runs stays.
    const form = { header, lines };
    const shown = shownOpening.sent();
    try {
      if (current) {
        // One command stores the date and notes with the lines; lines left as they were are not written again.
        const linesChanged = !linesEqual(lines, snapshot.lines);
        await updateCreditNote({ id: current.id, credit_note_date: header.credit_note_date, notes }, linesChanged ? sent : undefined);
        if (shown()) {
          answer(form, { header, lines, from: lines });
          const fresh = (await getCreditNotes()).find((c) => c.id === current.id);
          if (fresh && shown()) setCurrent(fresh);
          const stored = await getCreditNoteLines(current.id);
          if (stored.length > 0 && shown()) answer(form, { header, lines: stored.map(fromStored), from: kept });
        }
      } else {
        if (!invoice) {
          setError('Oorspronkelijke factuur niet gevonden.');
          return false;
        }
        const created = await createCreditNoteWithLines({
          original_invoice_id: invoice.id,
          credit_note_date: header.credit_note_date,
          notes,
          lines: sent,
        });
        // The credit note exists now: should reading it back fail, the form
        // stays unsaved and the next save updates this one.
        if (shown()) {
          setCurrent(created);
          const stored = await getCreditNoteLines(created.id);
          if (shown()) answer(form, stored.length > 0 ? { header, lines: stored.map(fromStored), from: kept } : { header, lines, from: lines });
        }
      }
      dispatch({ type: 'saved', screen: 'credit_note_editor' });
      // What was to follow the save belongs to the form it was sent from.
      return shown();
    } catch (e) {
      console.error('Failed to save credit note:', e);
      setError(`Fout bij opslaan: ${failureText(e)}`);
      return false;
    } finally {
      setSaving(false);
    }
  };

  const markSent = async () => {
    if (!current) return;
    const shown = shownOpening.sent();
    await markDocumentSent({
      question: 'Weet je zeker dat je deze creditnota als verzonden wilt markeren? Daarna kan hij niet meer worden gewijzigd.',
      title: 'Creditnota markeren als verzonden',
      saveFirst: unsaved ? save : undefined,
      send: () => updateCreditNoteStatus(current.id, 'sent'),
      reread: async () => {
        const fresh = (await getCreditNotes()).find((c) => c.id === current.id);
        if (fresh && shown()) await load({ creditNote: fresh });
      },
      shown,
      screen: 'credit_note_editor',
      dispatch,
      setMarking,
      setError,
      logText: 'Failed to mark credit note as sent:',
    });
  };

  const remove = async () => {
    if (!current) return;
    await deleteDocument({
      question: `Weet je zeker dat je creditnota ${current.credit_note_number} wilt verwijderen?`,
      title: 'Creditnota verwijderen',
      remove: () => deleteCreditNote(current.id),
      shown: shownOpening.sent(),
      screen: 'credit_note_editor',
      dispatch,
      setError,
      logText: 'Failed to delete credit note:',
    });
  };

  const exportPdf = () => {
    if (!current) return;
    const note = current;
    return runPdfExport({
      documentNumber: note.credit_note_number,
      saveFirst: unsaved ? save : undefined,
      exportPdf: (path) => exportCreditNotePdf(note.id, path),
      setError,
      setExporting,
      showToast,
    });
  };

  /** The credited invoice in its editor, on the invoices page. */
  const openInvoice = async () => {
    if (!invoice || !(await mayDiscard(unsaved))) return;
    const shown = shownOpening.sent();
    try {
      const found = await getInvoice(invoice.id);
      if (!found) throw new Error(`invoice ${invoice.id} not found`);
      // Another opening shown by now keeps the screen it has.
      if (!shown()) return;
      dispatch({ type: 'close', screen: 'credit_note_editor' });
      dispatch({ type: 'follow', page: 'invoices' });
      dispatch({ type: 'open', screen: 'invoice_editor', record: found });
    } catch (e) {
      console.error('Failed to open invoice:', e);
      setError('Kon factuur niet openen. Probeer het opnieuw.');
    }
  };

  const leave = async () => {
    if (await mayDiscard(unsaved)) dispatch({ type: 'close', screen: 'credit_note_editor' });
  };

  const canSave = unsaved && !overLimit;
  const actions: ActionBarAction[] = [
    {
      id: 'pdf',
      label: 'PDF',
      icon: <FileDown size={16} />,
      onClick: exportPdf,
      disabled: !current,
      disabledReason: 'Sla de creditnota eerst op om een PDF te maken.',
      tooltip: 'Download als PDF',
      loading: exporting,
      loadingLabel: 'PDF maken…',
    },
    {
      id: 'sent',
      label: 'Markeer als verzonden',
      icon: <Send size={16} />,
      onClick: markSent,
      disabled: current?.status !== 'draft',
      disabledReason: current ? 'Deze creditnota is al gemarkeerd als verzonden.' : 'Sla de creditnota eerst op.',
      tooltip: "Status wijzigen naar 'Verzonden'",
      primary: !canSave && current?.status === 'draft',
      loading: marking,
      loadingLabel: 'Bezig...',
    },
    {
      id: 'delete',
      label: 'Verwijderen',
      icon: <Trash2 size={16} />,
      onClick: remove,
      disabled: !current || locked,
      disabledReason: current ? "Verzonden creditnota's kunnen niet worden verwijderd." : 'Sla de creditnota eerst op.',
      variant: 'danger',
    },
    {
      id: 'save',
      label: 'Opslaan',
      icon: <Save size={16} />,
      onClick: save,
      disabled: !canSave,
      disabledReason: locked
        ? "Verzonden creditnota's kunnen niet meer worden bewerkt."
        : overLimit
          ? 'Het bedrag is hoger dan wat er nog te crediteren valt op deze factuur.'
          : 'Geen wijzigingen om op te slaan.',
      align: 'right',
      primary: canSave,
      loading: saving,
      loadingLabel: 'Opslaan...',
    },
  ];

  const footer =
    locked && current?.sent_at
      ? `Deze creditnota is definitief verzonden op ${sentDateText(current.sent_at)} en kan niet meer worden gewijzigd.`
      : locked
        ? ''
        : 'Controleer de gegevens voordat je de creditnota definitief verzendt naar de klant.';

  return (
    <EditorScreen
      screen="credit_note_editor"
      loading={loading}
      failed={failed}
      actions={actions}
      busy={saving || marking}
      onBack={leave}
      title={current ? `Creditnota ${current.credit_note_number}` : 'Nieuwe creditnota'}
      error={error}
      onDismissError={() => setError(null)}
    >
      {invoice && (
        <LinkedDocumentBanner tint="border-purple-500/30 bg-purple-500/5" openLabel="Factuur openen" onOpen={openInvoice}>
          Creditering op factuur <strong>{invoice.invoice_number}</strong>
        </LinkedDocumentBanner>
      )}

      <Card>
        <h2 className="mb-4 text-lg font-semibold text-text-primary">Creditnotagegevens</h2>
        <div className="flex flex-wrap gap-4">
          <Field id="credit-customer" label="Klant">
            <input id="credit-customer" type="text" className="w-full px-3 py-2" value={relation?.name ?? '-'} readOnly disabled />
          </Field>
          <Field id="credit-date" label="Creditnotadatum *">
            <DateInput
              id="credit-date"
              className="w-full"
              value={header.credit_note_date}
              disabled={locked}
              onChange={(date) => setField('credit_note_date', date)}
            />
          </Field>
          <Field id="credit-reference" label="Referentie">
            <input
              id="credit-reference"
              type="text"
              className="w-full px-3 py-2"
              value={invoice ? `Factuur ${invoice.invoice_number}` : '-'}
              readOnly
              disabled
            />
          </Field>
        </div>
        {invoice && (
          <p className="mt-3 text-sm text-text-secondary" data-testid="credit-info">
            {`Factuurbedrag ${formatCurrency(invoice.total)}`}
            {credited > 0 && ` · al gecrediteerd ${formatCurrency(credited)}`}
            {' · nog te crediteren '}
            <span className={overLimit ? 'font-medium text-danger' : 'font-medium text-text-primary'}>
              {formatCurrency(remaining)}
            </span>
          </p>
        )}
      </Card>

      {overLimit && invoice && (
        <AlertBanner variant="warning">{overLimitWarning(shownTotal, invoice.invoice_number, remaining)}</AlertBanner>
      )}

      <LinesCard
        title="Creditnotaregels"
        lines={lines}
        onChange={setLines}
        editable={editable}
        settings={company}
        descriptionPlaceholder="Bijv. Korting op werkzaamheden"
        onRefuse={setError}
      />
      <NotesCard value={header.notes} onChange={(v) => setField('notes', v)} disabled={locked} />
      <TotalsCard lines={lines} totalLabel="Totaal te crediteren" footer={footer} />
    </EditorScreen>
  );
}
