import { Archive, ArchiveRestore, ChevronDown, ChevronUp, ClipboardList, Copy, Plus, Trash2 } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { CountTile } from '../../components/CountTile';
import { Pager } from '../../components/Pager';
import { RecordRow } from '../../components/RecordRow';
import { SearchField } from '../../components/SearchField';
import { archiveOfferte, deleteOfferte, duplicateOfferte, getOffertes, unarchiveOfferte } from '../../lib/commands';
import { failureText } from '../../lib/failureText';
import { formatCurrency, formatDate, NOT_LOADED, NOT_LOADED_TEXT } from '../../lib/format';
import type { PageProps } from '../../lib/navigation';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import { clampPage, pageCount, pageRows } from '../../lib/paging';
import { askDialog } from '../../lib/services';
import type { Offerte } from '../../lib/types';
import { deletableOfferteStatuses, quoteStatusBadges } from '../../lib/vocab';
import {
  countOffertes,
  filterOffertes,
  initialSort,
  nextSort,
  sortOffertes,
  statusFilterOptions,
  type Sort,
  type SortKey,
  type StatusFilter,
} from './offerteList';

const columns: { label: string; key?: SortKey; right?: boolean }[] = [
  { label: 'Nummer', key: 'offerte_number' },
  { label: 'Onderwerp', key: 'subject' },
  { label: 'Datum', key: 'offerte_date' },
  { label: 'Geldig t/m', key: 'valid_until' },
  { label: 'Bedrag', key: 'total', right: true },
  { label: 'Status', key: 'effective_status' },
  { label: 'Acties', right: true },
];

function SortIcon({ active, direction }: { active: boolean; direction: Sort['direction'] }) {
  if (!active) return <ChevronUp size={14} className="opacity-30" />;
  return direction === 'asc' ? <ChevronUp size={14} /> : <ChevronDown size={14} />;
}

function RowButton({ title, onClick, children, danger }: { title: string; onClick: () => void; children: ReactNode; danger?: boolean }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onPress(onClick)}
      className={`rounded-md p-1.5 hover:bg-bg ${danger ? 'text-danger' : 'text-text-secondary hover:text-text-primary'}`}
    >
      {children}
    </button>
  );
}

const LOAD_FAILED = 'Kon offertes niet laden. Probeer het opnieuw.';

/** The page "offertes": every quote with counts, search, status filter, sorting and paging. */
export function OfferteList({ dispatch }: PageProps) {
  const [offertes, setOffertes] = useState<Offerte[] | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<StatusFilter>('all');
  const [sort, setSort] = useState<Sort>(initialSort);
  const [page, setPage] = useState(1);

  const load = async () => {
    setLoading(true);
    try {
      setOffertes(await getOffertes());
      setLoadFailed(false);
    } catch (e) {
      // The list loaded before stays on screen.
      console.error('Failed to load offertes:', e);
      setLoadFailed(true);
    } finally {
      setLoading(false);
    }
  };

  useEffect(() => {
    void load();
  }, []);

  const edit = (offerte: Offerte | null) => dispatch({ type: 'open', screen: 'offerte_editor', record: offerte });

  const once = useOneAtATime();

  /**
   * Runs a row action once at a time, after its question when it has one; its
   * failure shows in the alert until an action works, and the list stays as it is.
   */
  const act = (key: string, run: () => Promise<void>, fallback: string, question?: { text: string; title: string; kind: 'info' | 'warning' }) =>
    once(key, async () => {
      try {
        if (question && !(await askDialog(question.text, { title: question.title, kind: question.kind }))) return;
        await run();
        setError(null);
      } catch (e) {
        console.error('Offerte action failed:', e);
        setError(failureText(e, fallback));
      }
    });

  const copy = (o: Offerte) =>
    act(`copy:${o.id}`, async () => {
      const duplicate = await duplicateOfferte(o.id);
      await load();
      edit(duplicate);
    }, 'Dupliceren mislukt.');

  const archive = (o: Offerte) =>
    act(
      `archive:${o.id}`,
      async () => {
        await archiveOfferte(o.id);
        await load();
      },
      'Archiveren mislukt.',
      { text: `Offerte ${o.offerte_number} archiveren?`, title: 'Archiveren', kind: 'info' },
    );

  const restore = (o: Offerte) =>
    act(`restore:${o.id}`, async () => {
      await unarchiveOfferte(o.id);
      await load();
    }, 'Terugzetten uit archief mislukt.');

  const remove = (o: Offerte) =>
    act(
      `delete:${o.id}`,
      async () => {
        await deleteOfferte(o.id);
        await load();
      },
      'Verwijderen mislukt.',
      { text: `Offerte ${o.offerte_number} verwijderen?`, title: 'Bevestigen', kind: 'warning' },
    );

  const counts = countOffertes(offertes ?? []);
  const shown = sortOffertes(filterOffertes(offertes ?? [], search, status), sort);
  const pages = pageCount(shown.length);
  const current = clampPage(page, pages);

  const countCards: [string, number, string][] = [
    ['Totaal', counts.total, 'text-text-primary'],
    ['Concept', counts.concept, 'text-text-primary'],
    ['Verstuurd', counts.verstuurd, 'text-accent-primary'],
    ['Geaccepteerd', counts.geaccepteerd, 'text-success'],
    ['Verlopen', counts.verlopen, 'text-warning'],
  ];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold text-text-primary">Offertes</h1>
          <p className="text-sm text-text-secondary">Beheer je offertes</p>
        </div>
        <button type="button" className="btn-primary" onClick={() => edit(null)}>
          <Plus size={16} />
          Nieuwe Offerte
        </button>
      </div>

      {error && (
        <AlertBanner variant="error" onDismiss={() => setError(null)}>
          {error}
        </AlertBanner>
      )}
      {loadFailed && <AlertBanner variant="error">{LOAD_FAILED}</AlertBanner>}

      <div className="grid grid-cols-2 gap-4 lg:grid-cols-5">
        {countCards.map(([label, count, tone]) => (
          <CountTile key={label} label={label} count={offertes === null ? NOT_LOADED : count} tone={tone} testId={`count-${label}`} />
        ))}
      </div>

      <Card className="!p-4">
        <div className="flex flex-wrap gap-3">
          <SearchField
            placeholder="Zoek op nummer of onderwerp..."
            value={search}
            onChange={(text) => {
              setSearch(text);
              setPage(1);
            }}
          />
          <select
            aria-label="Status"
            value={status}
            onChange={(e) => {
              setStatus(e.target.value as StatusFilter);
              setPage(1);
            }}
            className="py-2 pl-3"
          >
            {statusFilterOptions.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
        </div>
      </Card>

      {loading ? (
        <Card aria-busy="true" className="text-center text-text-secondary">Laden...</Card>
      ) : offertes === null ? (
        <Card className="text-center text-danger">{NOT_LOADED_TEXT}</Card>
      ) : shown.length === 0 ? (
        <Card className="text-center text-text-secondary">Geen offertes gevonden</Card>
      ) : (
        <div className="card overflow-hidden">
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <thead className="border-b border-border bg-bg/50 text-left text-text-secondary">
                <tr>
                  {columns.map((c) => (
                    <th key={c.label} className={`px-4 py-3 font-medium ${c.right ? 'text-right' : ''}`}>
                      {c.key ? (
                        <button
                          type="button"
                          className={`inline-flex items-center gap-1 hover:text-text-primary ${c.right ? 'flex-row-reverse' : ''}`}
                          onClick={() => {
                            setSort(nextSort(sort, c.key as SortKey));
                            setPage(1);
                          }}
                        >
                          {c.label}
                          <SortIcon active={sort.key === c.key} direction={sort.direction} />
                        </button>
                      ) : (
                        c.label
                      )}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {pageRows(shown, current).map((o) => {
                  const badge = quoteStatusBadges[o.effective_status];
                  return (
                    <RecordRow key={o.id} record={o.id} onOpen={() => edit(o)} className="border-b border-border last:border-b-0 hover:bg-bg/60">
                      <td className="px-4 py-3">
                        <span className="inline-flex items-center gap-2 font-medium text-text-primary">
                          <ClipboardList size={16} className="text-accent-primary" />
                          {o.offerte_number}
                        </span>
                      </td>
                      <td className="px-4 py-3 text-text-primary">{o.subject || '—'}</td>
                      <td className="px-4 py-3 text-text-secondary">{formatDate(o.offerte_date)}</td>
                      <td className="px-4 py-3 text-text-secondary">{formatDate(o.valid_until)}</td>
                      <td className="px-4 py-3 text-right font-semibold text-text-primary">{formatCurrency(o.total)}</td>
                      <td className="px-4 py-3">
                        <Badge tone={badge.tone}>{badge.label}</Badge>
                      </td>
                      <td className="px-4 py-3" onClick={(e) => e.stopPropagation()}>
                        <div className="flex justify-end gap-1">
                          <RowButton title="Dupliceren" onClick={() => void copy(o)}>
                            <Copy size={16} />
                          </RowButton>
                          {o.archived_at === null ? (
                            <RowButton title="Archiveren" onClick={() => void archive(o)}>
                              <Archive size={16} />
                            </RowButton>
                          ) : (
                            <RowButton title="Terugzetten uit archief" onClick={() => void restore(o)}>
                              <ArchiveRestore size={16} />
                            </RowButton>
                          )}
                          {deletableOfferteStatuses.includes(o.effective_status) && (
                            <RowButton title="Verwijderen" danger onClick={() => void remove(o)}>
                              <Trash2 size={16} />
                            </RowButton>
                          )}
                        </div>
                      </td>
                    </RecordRow>
                  );
                })}
              </tbody>
            </table>
          </div>
          <Pager page={current} pages={pages} total={shown.length} noun="offertes" onPage={setPage} />
        </div>
      )}
    </div>
  );
}
