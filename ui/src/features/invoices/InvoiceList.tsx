import { ArrowDown, ArrowUp, CheckCircle2, FileMinus, FileText, Palette, Plus, Trash2 } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useState, type Dispatch, type ReactNode } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { CountTile } from '../../components/CountTile';
import { Pager } from '../../components/Pager';
import { RecordRow } from '../../components/RecordRow';
import { SearchField } from '../../components/SearchField';
import { deleteCreditNote, deleteInvoice, getBusinesses, getCreditNotes, getInvoices, updateInvoiceStatus } from '../../lib/commands';
import { formatCurrency, formatDate, NOT_LOADED, NOT_LOADED_TEXT } from '../../lib/format';
import type { FrameAction, PageProps } from '../../lib/navigation';
import { clampPage, pageCount, pageRows } from '../../lib/paging';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import { askDialog } from '../../lib/services';
import type { Business, CreditNote, Invoice } from '../../lib/types';
import { creditNoteStatusBadges, invoiceStatusBadges } from '../../lib/vocab';
import {
  creditBadge,
  creditedAmounts,
  creditNotesShown,
  INITIAL_SORT,
  invoiceCounts,
  invoicePasses,
  nextSort,
  sortInvoices,
  type Sort,
  type SortKey,
  type StatusFilter,
} from './invoiceList';

type Tab = 'invoices' | 'credit-notes';

const STATUS_FILTERS: readonly { value: StatusFilter; label: string }[] = [
  { value: 'all', label: 'Alle statussen' },
  { value: 'draft', label: 'Concept' },
  { value: 'sent', label: 'Verzonden' },
  { value: 'paid', label: 'Betaald' },
  { value: 'overdue', label: 'Verlopen' },
];

const COLUMNS: readonly { key: SortKey; label: string; right?: boolean }[] = [
  { key: 'invoice_number', label: 'Factuurnummer' },
  { key: 'invoice_date', label: 'Datum' },
  { key: 'due_date', label: 'Vervaldatum' },
  { key: 'total', label: 'Bedrag', right: true },
  { key: 'status', label: 'Status' },
];

const th = 'px-4 py-3 text-left text-xs font-semibold uppercase tracking-wide text-text-secondary';
const td = 'px-4 py-3 text-sm';

function RowButton({ label, hover, onClick, children }: { label: string; hover: string; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" title={label} aria-label={label} className={`rounded-md p-1.5 text-text-muted hover:bg-bg ${hover}`} onClick={onPress(onClick)}>
      {children}
    </button>
  );
}

const LOAD_FAILED = 'Kon facturen niet laden. Probeer het opnieuw.';

/**
 * One row of the credit notes, drawn again only when its own figures change:
 * the list has no pages, so a search key would otherwise draw every row anew.
 */
const CreditNoteRow = memo(function CreditNoteRow({
  note,
  relation,
  invoiceNumber,
  dispatch,
  onRemove,
}: {
  note: CreditNote;
  relation: string | undefined;
  invoiceNumber: string | undefined;
  dispatch: Dispatch<FrameAction>;
  onRemove: (note: CreditNote) => unknown;
}) {
  const badge = creditNoteStatusBadges[note.status];
  return (
    <RecordRow
      record={note.id}
      data-testid="credit-note-row"
      className="border-b border-border last:border-0 hover:bg-bg/60"
      onOpen={() => dispatch({ type: 'open', screen: 'credit_note_editor', record: { creditNote: note } })}
    >
      <td className={`${td} font-medium text-text-primary`}>
        <span className="inline-flex items-center gap-2">
          <FileMinus size={16} className="text-text-muted" />
          {note.credit_note_number}
        </span>
      </td>
      <td className={`${td} text-text-secondary`}>{formatDate(note.credit_note_date)}</td>
      <td className={`${td} text-text-secondary`}>{relation ?? '-'}</td>
      <td className={`${td} text-text-secondary`}>{invoiceNumber ?? '-'}</td>
      <td className={`${td} text-right font-medium text-text-primary`}>{formatCurrency(note.total)}</td>
      <td className={td}>
        <Badge tone={badge.tone}>{badge.label}</Badge>
      </td>
      <td className={`${td} text-right`} onClick={(e) => e.stopPropagation()}>
        {note.status === 'draft' && (
          <RowButton label="Verwijderen" hover="hover:text-danger" onClick={() => void onRemove(note)}>
            <Trash2 size={16} />
          </RowButton>
        )}
      </td>
    </RecordRow>
  );
});

export function InvoiceList({ dispatch }: PageProps) {
  const [tab, setTab] = useState<Tab>('invoices');
  const [invoices, setInvoices] = useState<Invoice[] | null>(null);
  const [creditNotes, setCreditNotes] = useState<CreditNote[] | null>(null);
  const [relations, setRelations] = useState<Business[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<StatusFilter>('all');
  const [sort, setSort] = useState<Sort>(INITIAL_SORT);
  const [page, setPage] = useState(1);

  const load = useCallback(async () => {
    setLoading(true);
    // Each list lands on its own: a failing one keeps what was loaded before,
    // the others still show. An answer that holds no list shows as an empty one.
    let failed = false;
    const fail = (e: unknown) => {
      console.error('Failed to load invoices:', e);
      failed = true;
    };
    await Promise.all([
      getInvoices().then((i) => setInvoices(i ?? []), fail),
      getCreditNotes().then((c) => setCreditNotes(c ?? []), fail),
      getBusinesses().then((b) => setRelations(b ?? []), fail),
    ]);
    setLoadFailed(failed);
    setLoading(false);
  }, []);

  useEffect(() => {
    void load();
    const onVisible = () => {
      if (document.visibilityState !== 'hidden') void load();
    };
    const onFocus = () => void load();
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('focus', onFocus);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('focus', onFocus);
    };
  }, [load]);

  const relationName = useMemo(() => new Map(relations.map((r) => [r.id, r.name])), [relations]);
  const invoiceNumber = useMemo(() => new Map((invoices ?? []).map((i) => [i.id, i.invoice_number])), [invoices]);
  const credited = useMemo(() => creditedAmounts(creditNotes ?? []), [creditNotes]);
  const counts = useMemo(() => invoiceCounts(invoices ?? []), [invoices]);
  // Sorted once per list and order; a search key only filters (which keeps the order).
  const sorted = useMemo(() => sortInvoices(invoices ?? [], sort), [invoices, sort]);
  const passing = useMemo(() => sorted.filter((i) => invoicePasses(i, search, filter)), [sorted, search, filter]);
  const pages = pageCount(passing.length);
  const shownPage = clampPage(page, pages);
  useEffect(() => {
    if (shownPage !== page) setPage(shownPage);
  }, [shownPage, page]);
  const notesShown = useMemo(
    () =>
      creditNotesShown(
        creditNotes ?? [],
        search,
        (c) => relationName.get(c.business_id),
        (c) => invoiceNumber.get(c.original_invoice_id),
      ),
    [creditNotes, search, relationName, invoiceNumber],
  );

  const changeSearch = (text: string) => {
    setSearch(text);
    setPage(1);
  };
  const changeFilter = (value: StatusFilter) => {
    setFilter(value);
    setPage(1);
  };
  const changeSort = (key: SortKey) => {
    setSort((s) => nextSort(s, key));
    setPage(1);
  };

  const once = useOneAtATime();

  /** Asks, runs the action and loads again, once at a time per key; a refusal shows its text until an action works. */
  const act = useCallback(
    (key: string, question: string, title: string, kind: 'info' | 'warning', run: () => Promise<unknown>, fallback: string) =>
      once(key, async () => {
        if (!(await askDialog(question, { title, kind }))) return;
        try {
          await run();
          setError(null);
          dispatch({ type: 'invoices_stored' });
          await load();
        } catch (e) {
          console.error('Invoice action failed:', e);
          setError(typeof e === 'string' && e !== '' ? e : e instanceof Error && e.message ? e.message : fallback);
        }
      }),
    [once, dispatch, load],
  );

  const markPaid = (i: Invoice) =>
    act(`paid:${i.id}`, `Factuur ${i.invoice_number} markeren als betaald?`, 'Factuur betaald', 'info', () => updateInvoiceStatus(i.id, 'paid'), 'Bijwerken mislukt.');
  const removeInvoice = (i: Invoice) =>
    act(`delete:${i.id}`, `Factuur ${i.invoice_number} definitief verwijderen?`, 'Factuur verwijderen', 'warning', () => deleteInvoice(i.id), 'Verwijderen mislukt.');
  const removeCreditNote = useCallback(
    (c: CreditNote) =>
      act(
        `delete:${c.id}`,
        `Creditnota ${c.credit_note_number} definitief verwijderen?`,
        'Creditnota verwijderen',
        'warning',
        () => deleteCreditNote(c.id),
        'Verwijderen mislukt.',
      ),
    [act],
  );

  const tabButton = (id: Tab, label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      className={`-mb-px border-b-2 px-4 py-2 text-sm font-medium ${
        tab === id ? 'border-accent-primary text-accent-primary' : 'border-transparent text-text-secondary hover:text-text-primary'
      }`}
    >
      {label}
    </button>
  );

  const noteCount = creditNotes?.length ?? 0;

  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold text-text-primary">Facturen</h1>
          <p className="text-sm text-text-secondary">Beheer je uitgaande facturen en creditnota&apos;s</p>
        </div>
        <div className="flex gap-2">
          <button
            type="button"
            className="btn-secondary"
            onClick={() => dispatch({ type: 'open', screen: 'invoice_customization', record: null })}
          >
            <Palette size={16} />
            Opmaak
          </button>
          {tab === 'invoices' && (
            <button type="button" className="btn-primary" onClick={() => dispatch({ type: 'open', screen: 'invoice_editor', record: null })}>
              <Plus size={16} />
              Nieuwe Factuur
            </button>
          )}
        </div>
      </div>

      {error && (
        <AlertBanner variant="error" onDismiss={() => setError(null)}>
          {error}
        </AlertBanner>
      )}
      {loadFailed && <AlertBanner variant="error">{LOAD_FAILED}</AlertBanner>}

      <div role="tablist" className="flex border-b border-border">
        {tabButton('invoices', 'Facturen')}
        {tabButton('credit-notes', noteCount > 0 ? `Creditnota's (${noteCount})` : "Creditnota's")}
      </div>

      <Card className="!p-4">
        <div className="flex flex-wrap gap-3">
          <SearchField
            placeholder={tab === 'invoices' ? 'Zoek factuurnummer...' : 'Zoek creditnota, klant of factuurnummer...'}
            value={search}
            onChange={changeSearch}
          />
          {tab === 'invoices' && (
            <select className="pl-3" aria-label="Status" value={filter} onChange={(e) => changeFilter(e.target.value as StatusFilter)}>
              {STATUS_FILTERS.map((f) => (
                <option key={f.value} value={f.value}>
                  {f.label}
                </option>
              ))}
            </select>
          )}
        </div>
      </Card>

      {tab === 'invoices' ? (
        <>
          <div className="grid grid-cols-2 gap-4 md:grid-cols-5" data-testid="invoice-counts">
            {(
              [
                ['Totaal', counts.total],
                ['Concept', counts.draft],
                ['Verzonden', counts.sent],
                ['Betaald', counts.paid],
                ['Verlopen', counts.overdue],
              ] as const
            ).map(([label, n]) => (
              <CountTile key={label} label={label} count={invoices === null ? NOT_LOADED : n} />
            ))}
          </div>

          <Card className="overflow-hidden !p-0">
            {loading ? (
              <p aria-busy="true" className="p-8 text-center text-text-secondary">Laden...</p>
            ) : invoices === null ? (
              <p className="p-8 text-center text-danger">{NOT_LOADED_TEXT}</p>
            ) : passing.length === 0 ? (
              <p className="p-8 text-center text-text-secondary">Geen facturen gevonden</p>
            ) : (
              <>
                <div className="overflow-x-auto">
                  <table className="w-full">
                    <thead className="border-b border-border bg-bg/50">
                      <tr>
                        {COLUMNS.map((c) => (
                          <th key={c.key} className={`${th} ${c.right ? 'text-right' : ''}`}>
                            <button
                              type="button"
                              className={`inline-flex items-center gap-1 uppercase ${c.right ? 'flex-row-reverse' : ''}`}
                              onClick={() => changeSort(c.key)}
                            >
                              {c.label}
                              {sort.key !== c.key ? (
                                <ArrowUp size={12} className="opacity-30" />
                              ) : sort.direction === 'asc' ? (
                                <ArrowUp size={12} />
                              ) : (
                                <ArrowDown size={12} />
                              )}
                            </button>
                          </th>
                        ))}
                        <th className={`${th} text-right`}>Acties</th>
                      </tr>
                    </thead>
                    <tbody>
                      {pageRows(passing, shownPage).map((i) => {
                        const badge = invoiceStatusBadges[i.status];
                        const credit = creditBadge(credited.get(i.id) ?? 0, i.total);
                        return (
                          <RecordRow
                            key={i.id}
                            record={i.id}
                            data-testid="invoice-row"
                            className="border-b border-border last:border-0 hover:bg-bg/60"
                            onOpen={() => dispatch({ type: 'open', screen: 'invoice_editor', record: i })}
                          >
                            <td className={`${td} font-medium text-text-primary`}>
                              <span className="inline-flex items-center gap-2">
                                <FileText size={16} className="text-text-muted" />
                                {i.invoice_number}
                              </span>
                            </td>
                            <td className={`${td} text-text-secondary`}>{formatDate(i.invoice_date)}</td>
                            <td className={`${td} text-text-secondary`}>{formatDate(i.due_date)}</td>
                            <td className={`${td} text-right font-medium text-text-primary`}>{formatCurrency(i.total)}</td>
                            <td className={td}>
                              <span className="inline-flex flex-wrap items-center gap-1.5">
                                <Badge tone={badge.tone}>{badge.label}</Badge>
                                {credit && (
                                  <span className={credit.partial ? 'opacity-80' : ''}>
                                    <Badge tone="purple" size="sm">
                                      {credit.label}
                                    </Badge>
                                  </span>
                                )}
                              </span>
                            </td>
                            <td className={`${td} text-right`} onClick={(e) => e.stopPropagation()}>
                              {(i.status === 'sent' || i.status === 'overdue') && (
                                <RowButton label="Markeer als betaald" hover="hover:text-success" onClick={() => void markPaid(i)}>
                                  <CheckCircle2 size={16} />
                                </RowButton>
                              )}
                              {i.status === 'draft' && (
                                <RowButton label="Verwijderen" hover="hover:text-danger" onClick={() => void removeInvoice(i)}>
                                  <Trash2 size={16} />
                                </RowButton>
                              )}
                            </td>
                          </RecordRow>
                        );
                      })}
                    </tbody>
                  </table>
                </div>
                <Pager page={shownPage} pages={pages} total={passing.length} noun="facturen" onPage={setPage} />
              </>
            )}
          </Card>
        </>
      ) : (
        <Card className="overflow-hidden !p-0">
          {loading ? (
            <p aria-busy="true" className="p-8 text-center text-text-secondary">Laden...</p>
          ) : creditNotes === null ? (
            <p className="p-8 text-center text-danger">{NOT_LOADED_TEXT}</p>
          ) : notesShown.length === 0 ? (
            <div className="p-8 text-center">
              <p className="text-text-secondary">Geen creditnota&apos;s gevonden</p>
              <p className="mt-1 text-sm text-text-muted">Maak een creditnota vanuit een verzonden factuur.</p>
            </div>
          ) : (
            <div className="overflow-x-auto">
              <table className="w-full">
                <thead className="border-b border-border bg-bg/50">
                  <tr>
                    <th className={th}>Nummer</th>
                    <th className={th}>Datum</th>
                    <th className={th}>Klant</th>
                    <th className={th}>Factuur</th>
                    <th className={`${th} text-right`}>Bedrag</th>
                    <th className={th}>Status</th>
                    <th className={`${th} text-right`}>Acties</th>
                  </tr>
                </thead>
                <tbody>
                  {notesShown.map((c) => (
                    <CreditNoteRow
                      key={c.id}
                      note={c}
                      relation={relationName.get(c.business_id)}
                      invoiceNumber={invoiceNumber.get(c.original_invoice_id)}
                      dispatch={dispatch}
                      onRemove={removeCreditNote}
                    />
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </Card>
      )}
    </div>
  );
}
