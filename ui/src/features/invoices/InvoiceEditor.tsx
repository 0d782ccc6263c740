import { Check, CheckCircle2, FileDown, FileMinus, Save, Send, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ActionBarAction } from '../../components/ActionBar';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { NotesCard } from '../../components/NotesCard';
import { TotalsCard } from '../../components/TotalsCard';
import { DateInput } from '../../components/DateInput';
import {
  createInvoiceWithLines,
  deleteInvoice,
  exportInvoicePdf,
  getBusinesses,
  getCompany,
  getCreditNotes,
  getInvoice,
  getInvoiceLines,
  getLogoBase64,
  getOfferte,
  getOfferteForInvoice,
  updateInvoice,
  updateInvoiceStatus,
} from '../../lib/commands';
import { failureText } from '../../lib/failureText';
import { dateRefusal, following, isWholeDate, todayIso } from '../../lib/dates';
import { formatCurrency, formatDate } from '../../lib/format';
import { fromStored, keptLines, linesEqual, linesRefusal, newLine, storedFields } from '../../lib/lines';
import { documentTotals } from '../../lib/money';
import type { FrontProps } from '../../lib/navigation';
import { runPdfExport } from '../../lib/pdfExport';
import { askDialog } from '../../lib/services';
import { onPress } from '../../lib/oneAtATime';
import { recordFeature } from '../../lib/telemetry';
import { useToast } from '../../lib/toast';
import type { Business, Company, CreditNote, Invoice, OfferteOrigin } from '../../lib/types';
import { creditNoteStatusBadges } from '../../lib/vocab';
import { Field, LinesCard, PRICE_LABEL } from './DocumentCards';
import { deleteDocument, markDocumentSent } from './documentFlows';
import { EditorScreen, LinkedDocumentBanner } from './EditorScreen';
import { creditNoteSource, placeholderLine } from './editorLines';
import { daysBetween, PAYMENT_TERMS, termDate, termOf, type PaymentTerm } from './paymentTerms';
import { sentDateText } from './sentDate';
import { useShownAgain } from '../../lib/screenShown';
import { mayDiscard, useReopen } from '../../lib/unsavedChanges';
import { useShownOpening } from '../../lib/typedSince';
import { asStored } from '../../lib/asStored';
import { useLineForm } from './useLineForm';

type InvoiceHeader = { business_id: string; invoice_date: string; due_date: string; notes: string };

/** Sent, paid and overdue invoices can only be corrected with a credit note. */
export function isLocked(invoice: Invoice | null): boolean {
  return !!invoice && (invoice.status === 'sent' || invoice.status === 'paid' || invoice.status === 'overdue');
}


function newHeader(): InvoiceHeader {
  const today = todayIso();
  return { business_id: '', invoice_date: today, due_date: termDate(today, '1month'), notes: '' };
}

export function InvoiceEditor({ record, opened, dispatch }: FrontProps<'invoice_editor'>) {
  const showToast = useToast();
  const { header, setField, lines, setLines, snapshot, reset, answer, changed } = useLineForm<InvoiceHeader>(newHeader());
  const [current, setCurrent] = useState<Invoice | null>(record);
  const [term, setTerm] = useState<PaymentTerm>('1month');
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [customers, setCustomers] = useState<Business[]>([]);
  const [company, setCompany] = useState<Company | null>(null);
  const [logo, setLogo] = useState<string | null>(null);
  const [origin, setOrigin] = useState<OfferteOrigin | null>(null);
  const [creditNotes, setCreditNotes] = useState<CreditNote[]>([]);
  const [saving, setSaving] = useState(false);
  const [marking, setMarking] = useState(false);
  const [exporting, setExporting] = useState(false);
  const loads = useRef(0);
  const shownOpening = useShownOpening();
  const logoPath = useRef<string | null>(null);

  const showLogo = useCallback(async (path: string | null) => {
    logoPath.current = path;
    setLogo(path ? await getLogoBase64(path).catch(() => null) : null);
  }, []);

  const load = useCallback(
    async (handed: Invoice | null) => {
      const run = ++loads.current;
      const live = () => run === loads.current;
      setCurrent(handed);
      setError(null);
      setFailed(false);
      setLoading(true);
      try {
        const [businesses, stored, loaded, invoice] = await Promise.all([
          getBusinesses(),
          handed ? getInvoiceLines(handed.id) : Promise.resolve([]),
          getCompany(),
          handed && asStored(handed, () => getInvoice(handed.id)),
        ]);
        if (!live()) return;
        setCurrent(invoice);
        setCustomers(businesses.filter((b) => b.is_customer));
        setCompany(loaded);
        await showLogo(loaded.logo_path);
        const [found, notes] = invoice
          ? await Promise.all([
              getOfferteForInvoice(invoice.id).catch(() => null),
              getCreditNotes().then(
                (all) => all.filter((c) => c.original_invoice_id === invoice.id),
                () => [],
              ),
            ])
          : [null, []];
        if (!live()) return;
        setOrigin(found);
        setCreditNotes(notes);
        if (invoice) {
          reset(
            { business_id: invoice.business_id, invoice_date: invoice.invoice_date, due_date: invoice.due_date, notes: invoice.notes ?? '' },
            stored.length > 0 ? stored.map(fromStored) : [placeholderLine(invoice)],
          );
          setTerm(termOf(invoice.invoice_date, invoice.due_date));
        } else {
          reset(newHeader(), [newLine()]);
          setTerm('1month');
        }
      } catch (e) {
        console.error('Failed to load data:', e);
        if (live()) setFailed(true);
      } finally {
        if (live()) setLoading(false);
      }
    },
    [reset, showLogo],
  );

  // Only the first opening; later ones come through useReopen.
  const firstOpening = useRef(record);
  useEffect(() => {
    void load(firstOpening.current);
  }, [load]);

  // The logo may have been changed in the settings meanwhile.
  useEffect(() => {
    const onFocus = () =>
      void getCompany().then(
        (c) => {
          setCompany(c);
          if (c.logo_path !== logoPath.current) void showLogo(c.logo_path);
        },
        () => {},
      );
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [showLogo]);

  const locked = isLocked(current);
  const editable = !locked;
  const dirty = current === null ? header.business_id !== '' && keptLines(lines).length > 0 : changed;
  const unsaved = !failed && editable && dirty;
  // Leaving asks once anything was typed or chosen, also in a new invoice that could not be saved yet.
  const typed = !failed && editable && changed;

  useReopen(record, opened, () => typed, (r) => {
    shownOpening.next();
    void load(r);
  });

  // A credit note opened over the editor may have been changed or deleted:
  // read the invoice and its credit notes again, leaving the form as it is.
  useShownAgain(() => {
    if (!current || failed) return;
    const run = loads.current;
    Promise.all([getInvoice(current.id), getCreditNotes()]).then(
      ([fresh, notes]) => {
        if (run !== loads.current) return;
        if (fresh) setCurrent(fresh);
        setCreditNotes(notes.filter((c) => c.original_invoice_id === current.id));
      },
      (e: unknown) => console.error('Failed to load data:', e),
    );
  });

  const setInvoiceDate = (date: string) => {
    setField('invoice_date', date);
    if (term !== 'custom' && isWholeDate(date)) setField('due_date', termDate(date, term));
  };
  const chooseTerm = (next: PaymentTerm) => {
    setTerm(next);
    if (next !== 'custom' && isWholeDate(header.invoice_date)) setField('due_date', termDate(header.invoice_date, next));
  };

  const save = async (): Promise<boolean> => {
    if (!editable) return false;
    if (header.business_id === '') {
      setError('Selecteer een klant.');
      return false;
    }
    const dateProblem = dateRefusal(header.invoice_date, 'Factuurdatum') ?? dateRefusal(header.due_date, 'Vervaldatum', following(header.invoice_date));
    if (dateProblem) {
      setError(dateProblem);
      return false;
    }
    // A line the save would refuse is named here, before any command runs.
    const refusal = linesRefusal(lines, PRICE_LABEL, company);
    if (refusal) {
      setError(refusal);
      return false;
    }
    const kept = keptLines(lines);
    if (kept.length === 0) {
      setError('Voeg ten minste één factuurregel toe met omschrijving, aantal en prijs.');
      return false;
    }
    setError(null);
    setSaving(true);
    // The form as it goes out: what is typed while the save runs stays.
    const sent = { header, lines };
    const shown = shownOpening.sent();
    const totals = documentTotals(kept);
    const fields = {
      business_id: header.business_id,
      invoice_date: header.invoice_date,
      due_date: header.due_date,
      notes: header.notes === '' ? null : header.notes,
      subtotal: totals.subtotal,
      vat_total: totals.vatTotal,
      total: totals.total,
    };
    try {
      if (current) {
        // The stored lines and totals stay as they are unless the user changed
        // the lines: an invoice stored without lines would otherwise take the
        // totals of the one line that stands for it.
        const linesChanged = !linesEqual(lines, snapshot.lines);
        const { subtotal, vat_total, total } = current;
        // One command stores the totals with the lines they add up from.
        await updateInvoice(
          { ...current, ...fields, ...(!linesChanged && { subtotal, vat_total, total }) },
          linesChanged ? kept.map((l) => ({ id: null, invoice_id: null, created_at: null, ...storedFields(l) })) : undefined,
        );
        if (shown()) {
          answer(sent, { header, lines, from: lines });
          const fresh = await getInvoice(current.id);
          if (fresh && shown()) setCurrent(fresh);
          const stored = await getInvoiceLines(current.id);
          if (stored.length > 0 && shown()) answer(sent, { header, lines: stored.map(fromStored), from: kept });
        }
      } else {
        if (!company) {
          setError('Bedrijfsgegevens niet geladen. Herstart de app.');
          return false;
        }
        const created = await createInvoiceWithLines({
          invoice: {
            id: '',
            company_id: company.id,
            contact_id: null,
            invoice_number: '',
            status: 'draft',
            paid_at: null,
            sent_at: null,
            created_at: '',
            ...fields,
          },
          lines: kept.map((l) => ({ id: '', invoice_id: '', ...storedFields(l) })),
        });
        // From here on the invoice exists: should reading it back fail, the
        // form stays unsaved and the next save updates this invoice.
        if (shown()) {
          setCurrent(created);
          const stored = await getInvoiceLines(created.id);
          if (shown()) answer(sent, stored.length > 0 ? { header, lines: stored.map(fromStored), from: kept } : { header, lines, from: lines });
        }
      }
      dispatch({ type: 'saved', screen: 'invoice_editor' });
      // What was to follow the save belongs to the form it was sent from.
      return shown();
    } catch (e) {
      console.error('Failed to save:', e);
      setError(`Fout bij opslaan: ${failureText(e)}`);
      return false;
    } finally {
      setSaving(false);
    }
  };

  /** Loads the invoice again, while the opening an action was pressed in is shown. */
  const reread = async (id: string, shown: () => boolean) => {
    const fresh = await getInvoice(id);
    if (fresh && shown()) await load(fresh);
  };

  const markSent = async () => {
    if (!current) return;
    const shown = shownOpening.sent();
    await markDocumentSent({
      question: 'Weet je zeker dat je deze factuur als verzonden wilt markeren?',
      title: 'Factuur markeren als verzonden',
      saveFirst: unsaved ? save : undefined,
      send: () => updateInvoiceStatus(current.id, 'sent'),
      reread: () => reread(current.id, shown),
      shown,
      screen: 'invoice_editor',
      dispatch,
      setMarking,
      setError,
      logText: 'Failed to mark as sent:',
    });
  };

  const markPaid = async () => {
    if (!current || current.status === 'paid') return;
    const shown = shownOpening.sent();
    const yes = await askDialog('Weet je zeker dat je deze factuur als betaald wilt markeren?', {
      title: 'Factuur betaald markeren',
      kind: 'info',
    });
    if (!yes) return;
    try {
      await updateInvoiceStatus(current.id, 'paid');
      dispatch({ type: 'saved', screen: 'invoice_editor' });
      await reread(current.id, shown);
    } catch (e) {
      console.error('Failed to mark as paid:', e);
      setError('Fout bij markeren als betaald.');
    }
  };

  const remove = async () => {
    if (!current) return;
    await deleteDocument({
      question: `Weet je zeker dat je factuur ${current.invoice_number} wilt verwijderen?`,
      title: 'Factuur verwijderen',
      remove: () => deleteInvoice(current.id),
      shown: shownOpening.sent(),
      screen: 'invoice_editor',
      dispatch,
      setError,
      logText: 'Failed to delete:',
    });
  };

  const exportPdf = () => {
    if (!current) return;
    const invoice = current;
    return runPdfExport({
      documentNumber: invoice.invoice_number,
      saveFirst: unsaved ? save : undefined,
      exportPdf: async (path) => {
        await exportInvoicePdf(invoice.id, path);
        recordFeature('invoice_pdf_export');
      },
      setError,
      setExporting,
      showToast,
    });
  };

  const createCreditNote = () => {
    if (!current) return;
    dispatch({ type: 'close', screen: 'invoice_editor' });
    dispatch({ type: 'open', screen: 'credit_note_editor', record: { invoice: current, lines: creditNoteSource(lines, current.id) } });
  };

  const openOfferte = async () => {
    if (!origin || !(await mayDiscard(typed))) return;
    const shown = shownOpening.sent();
    try {
      const offerte = await getOfferte(origin.offerte_id);
      // Another opening shown by now keeps the screen it has.
      if (!shown()) return;
      dispatch({ type: 'close', screen: 'invoice_editor' });
      dispatch({ type: 'open', screen: 'offerte_editor', record: offerte });
    } catch (e) {
      console.error('Failed to open quote:', e);
      setError('Kon offerte niet openen. Probeer het opnieuw.');
    }
  };

  const openCreditNote = (creditNote: CreditNote) => dispatch({ type: 'open', screen: 'credit_note_editor', record: { creditNote } });

  const leave = async () => {
    if (await mayDiscard(typed)) dispatch({ type: 'close', screen: 'invoice_editor' });
  };

  const status = current?.status;
  const actions: ActionBarAction[] = [
    {
      id: 'pdf',
      label: 'PDF',
      icon: <FileDown size={16} />,
      onClick: exportPdf,
      disabled: !current,
      disabledReason: 'Sla de factuur eerst op om een PDF te maken.',
      tooltip: 'Download als PDF',
      loading: exporting,
      loadingLabel: 'PDF maken…',
    },
    {
      id: 'sent',
      label: 'Markeer als verzonden',
      icon: <Send size={16} />,
      onClick: markSent,
      disabled: status !== 'draft',
      disabledReason: current ? 'Deze factuur is al gemarkeerd als verzonden.' : 'Sla de factuur eerst op.',
      tooltip: "Status wijzigen naar 'Verzonden'",
      primary: !dirty && status === 'draft',
      loading: marking,
      loadingLabel: 'Bezig...',
    },
    {
      id: 'paid',
      label: status === 'paid' ? 'Betaald' : 'Markeer betaald',
      icon: status === 'paid' ? <CheckCircle2 size={16} /> : <Check size={16} />,
      onClick: markPaid,
      disabled: !locked || status === 'paid',
      disabledReason: status === 'paid' ? 'Deze factuur is al gemarkeerd als betaald.' : 'Alleen mogelijk bij een verzonden factuur.',
      tooltip: 'Markeren als betaald',
      variant: 'success',
    },
    {
      id: 'credit-note',
      label: 'Creditnota maken',
      icon: <FileMinus size={16} />,
      onClick: createCreditNote,
      disabled: !locked,
      disabledReason: 'Alleen mogelijk bij een verzonden factuur.',
      tooltip: 'Maak een creditnota voor (een deel van) deze factuur',
    },
    {
      id: 'delete',
      label: 'Verwijderen',
      icon: <Trash2 size={16} />,
      onClick: remove,
      disabled: !current || locked,
      disabledReason: current ? 'Verzonden facturen kunnen niet worden verwijderd.' : 'Sla de factuur eerst op.',
      variant: 'danger',
    },
    {
      id: 'save',
      label: 'Opslaan',
      icon: <Save size={16} />,
      onClick: save,
      disabled: !unsaved,
      disabledReason: locked ? 'Verzonden facturen kunnen niet meer worden bewerkt.' : 'Geen wijzigingen om op te slaan.',
      align: 'right',
      primary: unsaved,
      loading: saving,
      loadingLabel: 'Opslaan...',
    },
  ];

  const footer =
    locked && current?.sent_at
      ? `Deze factuur is definitief verzonden op ${sentDateText(current.sent_at)}. Wijzigingen kunnen alleen worden doorgevoerd via een creditnota.`
      : editable
        ? 'Controleer de gegevens voordat je de factuur definitief verzendt naar de klant.'
        : '';

  return (
    <EditorScreen
      screen="invoice_editor"
      loading={loading}
      failed={failed}
      actions={actions}
      busy={saving || marking}
      onBack={leave}
      title={current ? `Factuur ${current.invoice_number}` : 'Nieuwe Factuur'}
      error={error}
      onDismissError={() => setError(null)}
    >
      {origin && (
        <LinkedDocumentBanner tint="border-accent-primary/30 bg-accent-primary/5" openLabel="Offerte openen" onOpen={openOfferte}>
          Omgezet van offerte <strong>{origin.offerte_number}</strong>
        </LinkedDocumentBanner>
      )}

      <Card>
        <div className="mb-4 flex items-start justify-between gap-4">
          <h2 className="text-lg font-semibold text-text-primary">Factuurgegevens</h2>
          {logo && <img src={logo} alt="Bedrijfslogo" className="max-h-16 max-w-40 object-contain" />}
        </div>
        <div className="flex flex-wrap gap-4">
          <Field id="invoice-customer" label="Klant *">
            <select
              id="invoice-customer"
              className="w-full pl-3"
              value={header.business_id}
              disabled={locked}
              onChange={(e) => setField('business_id', e.target.value)}
            >
              <option value="">Selecteer klant</option>
              {customers.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          </Field>
          <Field id="invoice-date" label="Factuurdatum *">
            <DateInput
              id="invoice-date"
              className="w-full"
              value={header.invoice_date}
              disabled={locked}
              onChange={setInvoiceDate}
            />
          </Field>
          <Field id="invoice-due-date" label="Vervaldatum *">
            <div className="flex gap-2">
              <select
                aria-label="Betalingstermijn"
                className="pl-3"
                value={term}
                disabled={locked}
                onChange={(e) => chooseTerm(e.target.value as PaymentTerm)}
              >
                {PAYMENT_TERMS.map((t) => (
                  <option key={t.value} value={t.value}>
                    {t.label}
                  </option>
                ))}
              </select>
              <DateInput
                id="invoice-due-date"
                className="min-w-0 flex-1"
                value={header.due_date}
                follows={header.invoice_date}
                disabled={locked || term !== 'custom'}
                onChange={(date) => {
                  setField('due_date', date);
                  setTerm('custom');
                }}
              />
            </div>
            {editable && term !== 'custom' && isWholeDate(header.invoice_date) && isWholeDate(header.due_date) && (
              <p className="mt-1 text-xs text-text-muted">{`${daysBetween(header.invoice_date, header.due_date)} dagen`}</p>
            )}
          </Field>
        </div>
      </Card>

      <LinesCard
        title="Factuurregels"
        lines={lines}
        onChange={setLines}
        editable={editable}
        settings={company}
        descriptionPlaceholder="Bijv. Werkzaamheden April"
        onRefuse={setError}
      />
      <NotesCard value={header.notes} onChange={(v) => setField('notes', v)} disabled={locked} />
      <TotalsCard lines={lines} totalLabel="Totaal" footer={footer} />

      {creditNotes.length > 0 && (
        <Card>
          <h2 className="mb-4 text-lg font-semibold text-text-primary">Creditnota&apos;s</h2>
          <ul className="divide-y divide-border">
            {creditNotes.map((c) => {
              const badge = creditNoteStatusBadges[c.status];
              return (
                <li key={c.id}>
                  <button
                    type="button"
                    className="flex w-full items-center justify-between gap-4 px-2 py-3 text-left text-sm hover:bg-bg"
                    onClick={onPress(() => openCreditNote(c))}
                  >
                    <span className="font-medium text-text-primary">{c.credit_note_number}</span>
                    <span className="text-text-secondary">{formatDate(c.credit_note_date, company)}</span>
                    <Badge tone={badge.tone}>{badge.label}</Badge>
                    <span className="ml-auto text-text-primary">{formatCurrency(c.total)}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        </Card>
      )}
    </EditorScreen>
  );
}
