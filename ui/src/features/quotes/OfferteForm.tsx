import {
  Archive,
  ArchiveRestore,
  CircleCheck,
  CircleX,
  Download,
  FileText,
  RefreshCw,
  Save,
  Send,
  Trash2,
} from 'lucide-react';
import { useEffect, useState, type Dispatch, type ReactNode, type RefObject } from 'react';
import { ActionBar, type ActionBarAction } from '../../components/ActionBar';
import { AlertBanner } from '../../components/AlertBanner';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { DateInput } from '../../components/DateInput';
import { LOAD_FAILED, LoadFailedScreen } from '../../components/LoadFailedScreen';
import { AddLineButton, LineTable, type LineTableTexts } from '../../components/LineTable';
import { NotesCard } from '../../components/NotesCard';
import { TotalsList } from '../../components/TotalsCard';
import {
  archiveOfferte,
  convertOfferteToInvoice,
  createOfferteWithLines,
  deleteOfferte,
  exportOffertePdf,
  getBusinesses,
  getCompany,
  getOfferteDefaults,
  getOfferteLines,
  unarchiveOfferte,
  updateOfferte,
  updateOfferteStatus,
} from '../../lib/commands';
import { failureText } from '../../lib/failureText';
import { dateRefusal, following, todayIso } from '../../lib/dates';
import { fromStored, keptLines, linesRefusal, newLine, type EditorLine } from '../../lib/lines';
import type { FrameAction } from '../../lib/navigation';
import { useOneAtATime } from '../../lib/oneAtATime';
import { pdfExportFailure, runPdfExport } from '../../lib/pdfExport';
import { askDialog } from '../../lib/services';
import { useToast } from '../../lib/toast';
import { typedSince, useShownOpening, useShownNow } from '../../lib/typedSince';
import type { Business, Company, Offerte } from '../../lib/types';
import { asSave } from '../../lib/saves';
import { mayDiscard } from '../../lib/unsavedChanges';
import { quoteStatusBadges } from '../../lib/vocab';
import { ConversionDialog } from './ConversionDialog';
import {
  createRequest,
  editorActions,
  formChanged,
  hasUnsavedChanges,
  initialHeader,
  isReadOnly,
  presetDueDate,
  statusChanges,
  statusQuestion,
  updateRequest,
  withDefaultTexts,
  type ActionId,
  type DuePreset,
  type HeaderForm,
  type Snapshot,
} from './offerteEditor';

const SCREEN = 'offerte_editor';

const PRICE_LABEL = 'Prijs';
const LINE_TEXTS: LineTableTexts = {
  heads: ['Omschrijving', 'Aantal', 'Prijs (€)', 'BTW %', 'Totaal'],
  price: PRICE_LABEL,
  remove: (n) => `Regel ${n} verwijderen`,
  descriptionPlaceholder: 'Omschrijving...',
};

function Field({ label, htmlFor, children }: { label: string; htmlFor: string; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={htmlFor} className="mb-1 block text-sm font-medium text-text-primary">
        {label}
      </label>
      {children}
    </div>
  );
}

interface HeaderInputProps {
  label: string;
  id: string;
  type: 'text' | 'date';
  placeholder?: string;
  value: string;
  /** For a date that follows another: that date. */
  follows?: string;
  disabled: boolean;
  onChange: (value: string) => void;
}

function HeaderInput({ label, id, type, placeholder, value, follows, disabled, onChange }: HeaderInputProps) {
  return (
    <Field label={label} htmlFor={id}>
      {type === 'date' ? (
        <DateInput id={id} value={value} follows={follows} disabled={disabled} onChange={onChange} className="w-full" />
      ) : (
        <input
          id={id}
          type="text"
          value={value}
          disabled={disabled}
          placeholder={placeholder}
          onChange={(e) => onChange(e.target.value)}
          className="w-full px-3 py-2"
        />
      )}
    </Field>
  );
}

interface OfferteFormProps {
  /** The quote of this opening, or null for a new one. */
  offerte: Offerte | null;
  dispatch: Dispatch<FrameAction>;
  /** Kept up to date for the frame's re-opening question. */
  unsavedRef: RefObject<boolean>;
}

/** One opening of the quote editor: the form of one quote (or a new one) and its actions. */
export function OfferteForm({ offerte: opened, dispatch, unsavedRef }: OfferteFormProps) {
  const showToast = useToast();
  // A new quote saved while the form stays open is this quote from then on.
  const [offerte, setOfferte] = useState(opened);
  const [today] = useState(todayIso);
  const [header, setHeader] = useState<HeaderForm>(() => initialHeader(opened, today));
  const [rows, setRows] = useState<EditorLine[]>(() => [newLine()]);
  const [snapshot, setSnapshot] = useState<Snapshot>(() => ({ header: initialHeader(opened, today), rows: [newLine()] }));
  const [company, setCompany] = useState<Company | null>(null);
  const [customers, setCustomers] = useState<Business[]>([]);
  const [error, setError] = useState<string | null>(null);
  /** Why the quote could not be read; nothing is offered that writes then. */
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [converting, setConverting] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [preset, setPreset] = useState<DuePreset>('1month');
  const [dueDate, setDueDate] = useState(() => presetDueDate('1month', today, ''));

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const [businesses, loadedCompany, defaults] = await Promise.all([
          getBusinesses(),
          getCompany(),
          opened ? null : getOfferteDefaults(),
        ]);
        if (!live) return;
        setCustomers(businesses.filter((b) => b.is_customer));
        setCompany(loadedCompany);
        if (defaults) {
          setHeader((h) => withDefaultTexts(h, defaults));
          setSnapshot((s) => ({ ...s, header: withDefaultTexts(s.header, defaults) }));
        }
      } catch (e) {
        console.error('Failed to load company data:', e);
        if (live) setFailure('Kon bedrijfsgegevens niet laden. Herstart de app.');
        return;
      }
      if (!opened) return;
      try {
        const lines = await getOfferteLines(opened.id);
        if (!live || lines.length === 0) return;
        const loaded = lines.map(fromStored);
        setRows(loaded);
        setSnapshot((s) => ({ ...s, rows: loaded.map((r) => ({ ...r })) }));
      } catch (e) {
        console.error('Failed to load offerte lines:', e);
        if (live) setFailure(LOAD_FAILED);
      }
    })();
    return () => {
      live = false;
    };
  }, [opened]);

  const readOnly = isReadOnly(offerte);
  const unsaved = hasUnsavedChanges(offerte, header, rows, snapshot);
  // Leaving asks once anything was typed, also on a new quote that could not be saved yet.
  const typed = failure === null && formChanged(header, rows, snapshot);
  useEffect(() => {
    unsavedRef.current = typed;
  }, [typed, unsavedRef]);

  const set = (field: keyof HeaderForm, value: string) => setHeader((h) => ({ ...h, [field]: value }));
  // Each opening of the editor is a form of its own: this one is shown until it goes.
  const shownOpening = useShownOpening();

  const done = () => {
    dispatch({ type: 'saved', screen: SCREEN });
    dispatch({ type: 'close', screen: SCREEN });
  };

  /**
   * Stores the form; false when a check stopped it (its message is shown), or
   * when the form went while it ran. A command failure throws.
   */
  const save = async (): Promise<boolean> => {
    if (header.business_id === '') {
      setError('Selecteer een relatie.');
      return false;
    }
    const dateProblem = dateRefusal(header.offerte_date, 'Offertedatum') ?? dateRefusal(header.valid_until, 'Geldig tot', following(header.offerte_date));
    if (dateProblem) {
      setError(dateProblem);
      return false;
    }
    if (!company) {
      setError('Bedrijfsgegevens niet geladen. Herstart de app.');
      return false;
    }
    const refusal = linesRefusal(rows, PRICE_LABEL, company);
    if (refusal) {
      setError(refusal);
      return false;
    }
    const valid = keptLines(rows);
    if (valid.length === 0) {
      setError('Voeg ten minste één offerteregel toe met omschrijving, aantal en prijs.');
      return false;
    }
    const shown = shownOpening.sent();
    if (offerte) await updateOfferte(updateRequest(offerte, header, valid));
    else setOfferte(await createOfferteWithLines(createRequest(company, header, valid)));
    if (!shown()) {
      // Stored all the same: the list shows it, and the form in the editor now is left as it is.
      dispatch({ type: 'saved', screen: SCREEN });
      return false;
    }
    setSnapshot({ header, rows: valid });
    return true;
  };

  const shownNow = useShownNow({ header, lines: rows });

  /** A command that failed says so: on the form it was pressed in, or, that form gone, in a toast. */
  const failed = (shown: () => boolean, message: string) => {
    if (shown()) setError(message);
    else showToast({ message, variant: 'error' });
  };

  const onSave = async () => {
    setError(null);
    setSaving(true);
    const sent = { header, lines: rows };
    const shown = shownOpening.sent();
    try {
      if (!(await save())) return;
      // Closing would drop what was typed while the save ran: the editor stays, unsaved.
      if (typedSince(sent, shownNow.current)) dispatch({ type: 'saved', screen: SCREEN });
      else done();
    } catch (e) {
      console.error('Failed to save:', e);
      failed(shown, failureText(e, 'Opslaan mislukt.'));
    } finally {
      setSaving(false);
    }
  };

  const once = useOneAtATime();

  /**
   * A stored change of an existing quote; its failure shows its text or the
   * fallback. The editor closes only on the form it was pressed in.
   */
  const act = async (run: (o: Offerte) => Promise<boolean | void>, fallback: string) => {
    if (!offerte) return;
    const shown = shownOpening.sent();
    try {
      if ((await run(offerte)) === false) return;
      if (shown()) done();
      else dispatch({ type: 'saved', screen: SCREEN });
    } catch (e) {
      console.error('Offerte action failed:', e);
      failed(shown, failureText(e, fallback));
    }
  };

  const changeStatus = (kind: keyof typeof statusChanges) =>
    act(async (o) => {
      const { status, title } = statusChanges[kind];
      if (!(await askDialog(statusQuestion(title), { title, kind: 'info' }))) return false;
      // The change and its status are one save: the program's end waits for both.
      return asSave(async () => {
        if (!readOnly && unsaved && !(await save())) return false;
        await updateOfferteStatus(o.id, status);
      });
    }, 'Statuswijziging mislukt.');

  const archive = () =>
    act(async (o) => {
      if (!(await askDialog(`Offerte ${o.offerte_number} archiveren?`, { title: 'Archiveren', kind: 'info' }))) return false;
      await archiveOfferte(o.id);
    }, 'Archiveren mislukt.');

  const restore = () => act((o) => unarchiveOfferte(o.id).then(() => true), 'Terugzetten uit archief mislukt.');

  const remove = () =>
    act(async (o) => {
      const question = `Offerte ${o.offerte_number} verwijderen?`;
      if (!(await askDialog(question, { title: 'Offerte verwijderen', kind: 'warning' }))) return false;
      await deleteOfferte(o.id);
    }, 'Verwijderen mislukt.');

  const exportPdf = () => {
    if (!offerte) return;
    return runPdfExport({
      documentNumber: offerte.offerte_number,
      // A concept is rendered from the database, so it is stored first, changed or not.
      saveFirst:
        offerte.effective_status === 'concept'
          ? async () => {
              const shown = shownOpening.sent();
              try {
                if (!(await save())) return false;
                dispatch({ type: 'saved', screen: SCREEN });
                return true;
              } catch (e) {
                console.error('PDF export failed:', e);
                failed(shown, pdfExportFailure(e));
                return false;
              }
            }
          : undefined,
      exportPdf: (path) => exportOffertePdf(offerte.id, path),
      setError,
      setExporting,
      showToast,
    });
  };

  const convert = async () => {
    if (!offerte) return;
    setDialogOpen(false);
    setConverting(true);
    const shown = shownOpening.sent();
    try {
      const invoice = await convertOfferteToInvoice(offerte.id, dueDate);
      // The invoice made takes the place of the form it was asked from only.
      if (!shown()) {
        dispatch({ type: 'saved', screen: SCREEN });
        return;
      }
      done();
      dispatch({ type: 'follow', page: 'invoices' });
      dispatch({ type: 'open', screen: 'invoice_editor', record: invoice });
    } catch (e) {
      console.error('Failed to convert offerte:', e);
      failed(shown, failureText(e, 'Omzetten mislukt.'));
    } finally {
      setConverting(false);
    }
  };

  const back = async () => {
    if (!(await mayDiscard(typed))) return;
    dispatch({ type: 'close', screen: SCREEN });
  };

  const handlers: Record<ActionId, () => unknown> = {
    pdf: exportPdf,
    send: () => changeStatus('send'),
    accept: () => changeStatus('accept'),
    reject: () => changeStatus('reject'),
    convert: () => setDialogOpen(true),
    archive,
    unarchive: restore,
    delete: remove,
    save: onSave,
  };
  const icons: Record<ActionId, ReactNode> = {
    pdf: <Download size={16} />,
    send: <Send size={16} />,
    accept: <CircleCheck size={16} />,
    reject: <CircleX size={16} />,
    convert: offerte?.invoice_id ? <FileText size={16} /> : <RefreshCw size={16} className={converting ? 'animate-spin' : ''} />,
    archive: <Archive size={16} />,
    unarchive: <ArchiveRestore size={16} />,
    delete: <Trash2 size={16} />,
    save: <Save size={16} />,
  };
  const actions: ActionBarAction[] = editorActions({ offerte, unsaved, saving, converting, exporting }).map((a) => ({
    ...a,
    icon: icons[a.id],
    onClick: handlers[a.id],
  }));

  const badge = offerte ? quoteStatusBadges[offerte.effective_status] : null;
  const title = offerte ? offerte.offerte_number : 'Nieuwe offerte';

  if (failure !== null) return <LoadFailedScreen screen={SCREEN} title={title} message={failure} onBack={() => void back()} />;

  return (
    <div className="flex h-screen flex-col bg-bg" data-testid={`front-${SCREEN}`}>
      <ActionBar actions={actions} busy={saving || converting} onBack={back} />
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto max-w-5xl space-y-6 p-6">
          <div className="flex flex-wrap items-center gap-3">
            <h1 className="text-2xl font-semibold text-text-primary">{title}</h1>
            {badge && <Badge tone={badge.tone}>{badge.label}</Badge>}
            {offerte?.archived_at && (
              <Badge tone="neutral" icon={<Archive size={12} />}>
                Gearchiveerd
              </Badge>
            )}
          </div>

          {error && (
            <AlertBanner variant="error" onDismiss={() => setError(null)}>
              {error}
            </AlertBanner>
          )}
          {readOnly && (
            <AlertBanner variant="warning">Deze offerte is verstuurd en kan niet meer worden bewerkt.</AlertBanner>
          )}

          <Card>
            <h2 className="mb-4 text-lg font-semibold text-text-primary">Offertegegevens</h2>
            <div className="grid gap-4 md:grid-cols-2">
              <Field label="Relatie *" htmlFor="offerte-business">
                <select
                  id="offerte-business"
                  value={header.business_id}
                  disabled={readOnly}
                  onChange={(e) => set('business_id', e.target.value)}
                  className="w-full px-3 py-2"
                >
                  <option value="">Selecteer een relatie...</option>
                  {customers.map((b) => (
                    <option key={b.id} value={b.id}>
                      {b.name}
                    </option>
                  ))}
                </select>
              </Field>
              <HeaderInput
                label="Onderwerp"
                id="offerte-subject"
                type="text"
                placeholder="Bijv. Websiteproject Q3 2026"
                value={header.subject}
                disabled={readOnly}
                onChange={(v) => set('subject', v)}
              />
              <HeaderInput
                label="Offertedatum"
                id="offerte-date"
                type="date"
                value={header.offerte_date}
                disabled={readOnly}
                onChange={(v) => set('offerte_date', v)}
              />
              <HeaderInput
                label="Geldig tot"
                id="offerte-valid-until"
                type="date"
                value={header.valid_until}
                follows={header.offerte_date}
                disabled={readOnly}
                onChange={(v) => set('valid_until', v)}
              />
            </div>
          </Card>

          <Card>
            <h2 className="mb-4 text-lg font-semibold text-text-primary">Begeleidende tekst</h2>
            <div className="space-y-4">
              <Field label="Inleiding" htmlFor="offerte-intro">
                <textarea
                  id="offerte-intro"
                  rows={4}
                  value={header.intro_text}
                  disabled={readOnly}
                  onChange={(e) => set('intro_text', e.target.value)}
                  className="w-full resize-y px-3 py-2"
                />
              </Field>
              <Field label="Afsluiting" htmlFor="offerte-outro">
                <textarea
                  id="offerte-outro"
                  rows={6}
                  value={header.outro_text}
                  disabled={readOnly}
                  onChange={(e) => set('outro_text', e.target.value)}
                  className="w-full resize-y px-3 py-2"
                />
              </Field>
            </div>
          </Card>

          <Card>
            <div className="mb-4 flex items-center justify-between gap-4">
              <h2 className="text-lg font-semibold text-text-primary">Offerteregels</h2>
              {!readOnly && (
                <AddLineButton onClick={() => setRows((r) => [...r, newLine()])} />
              )}
            </div>
            <LineTable
              lines={rows}
              onChange={setRows}
              editable={!readOnly}
              settings={company}
              onRefuse={setError}
              texts={LINE_TEXTS}
              multilineDescription
              zeroShown
            />
            <div className="mt-4 border-t border-border pt-4" data-testid="offerte-totals">
              <TotalsList lines={rows} vatLabel="BTW" totalLabel="Totaal" settings={company} />
            </div>
          </Card>

          <NotesCard
            id="offerte-notes"
            label="Interne notities"
            placeholder="Interne notities (niet zichtbaar op offerte)..."
            rows={3}
            value={header.notes}
            disabled={readOnly}
            onChange={(v) => set('notes', v)}
          />
        </div>
      </div>

      {dialogOpen && (
        <ConversionDialog
          preset={preset}
          dueDate={dueDate}
          onPreset={(p) => {
            setPreset(p);
            setDueDate((d) => presetDueDate(p, today, d));
          }}
          onDueDate={(d) => {
            setPreset('custom');
            setDueDate(d);
          }}
          onCancel={() => setDialogOpen(false)}
          onConfirm={() => void once('convert', convert)}
        />
      )}
    </div>
  );
}
