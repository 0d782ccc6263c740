import { Building2, ChevronDown, ChevronUp, CircleCheck, Pencil, Plus, Trash2, Truck, UserPlus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { Pager } from '../../components/Pager';
import { RecordRow } from '../../components/RecordRow';
import { SearchField } from '../../components/SearchField';
import { deleteBusiness, getBusinesses } from '../../lib/commands';
import { localDayOf } from '../../lib/dates';
import { formatDate } from '../../lib/format';
import type { PageProps } from '../../lib/navigation';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import type { Business } from '../../lib/types';
import { confirmedDelete } from './feedback';
import {
  filterBusinesses,
  initialSort,
  listPage,
  nextSort,
  relationCounts,
  sortBusinesses,
  type SortColumn,
  type SortState,
  type TypeFilter,
} from './relationList';

const FILTERS: { value: TypeFilter; label: string }[] = [
  { value: 'all', label: 'Alle' },
  { value: 'customers', label: 'Klanten' },
  { value: 'suppliers', label: 'Leveranciers' },
];

function CountCard({ icon, tile, caption, value }: { icon: ReactNode; tile: string; caption: string; value: string }) {
  return (
    <Card className="flex items-center gap-4">
      <div className={`flex h-12 w-12 shrink-0 items-center justify-center rounded-xl ${tile}`}>{icon}</div>
      <div>
        <p className="text-sm text-text-secondary">{caption}</p>
        <p className="text-xl font-semibold text-text-primary">{value}</p>
      </div>
    </Card>
  );
}

function SortHeader({ label, column, sort, onSort }: { label: string; column: SortColumn; sort: SortState; onSort: (c: SortColumn) => void }) {
  const current = sort.column === column;
  const Chevron = current && sort.direction === 'desc' ? ChevronDown : ChevronUp;
  return (
    <th className="px-4 py-3 text-left font-medium" aria-sort={current ? (sort.direction === 'asc' ? 'ascending' : 'descending') : 'none'}>
      <button type="button" className="inline-flex items-center gap-1 hover:text-text-primary" onClick={() => onSort(column)}>
        {label}
        <Chevron size={14} className={current ? '' : 'opacity-30'} />
      </button>
    </th>
  );
}

/** The relations page: count cards, search, type filter, a sortable table of ten rows a page. */
export function RelationsPage({ dispatch }: PageProps) {
  const [businesses, setBusinesses] = useState<Business[]>([]);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<TypeFilter>('all');
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [page, setPage] = useState(1);
  const [sort, setSort] = useState<SortState>(initialSort);

  const load = useCallback(async () => {
    setFailed(false);
    try {
      setBusinesses(await getBusinesses());
    } catch (e) {
      console.error('Failed to load businesses:', e);
      setFailed(true);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const counts = useMemo(() => relationCounts(businesses, new Date()), [businesses]);
  const rows = useMemo(() => sortBusinesses(filterBusinesses(businesses, search, filter), sort), [businesses, search, filter, sort]);
  const shown = listPage(rows, page);

  const onSort = (column: SortColumn) => {
    setSort(nextSort(sort, column));
    setPage(1);
  };
  const edit = (business: Business | null) => dispatch({ type: 'open', screen: 'business_editor', record: business });
  const view = (business: Business) => dispatch({ type: 'open', screen: 'business_detail', record: business });

  const once = useOneAtATime();

  async function remove(business: Business) {
    if (await confirmedDelete('Bedrijf verwijderen?', () => deleteBusiness(business.id))) await load();
  }

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold text-text-primary">Relaties</h1>
          <p className="text-sm text-text-secondary">Beheer klanten en leveranciers</p>
        </div>
        <button type="button" className="btn-primary" onClick={() => edit(null)}>
          <Plus size={18} />
          Nieuwe Relatie
        </button>
      </div>

      {!loading && (
        <div className="grid gap-4 md:grid-cols-3" data-testid="relation-counts">
          <CountCard
            icon={<UserPlus size={22} />}
            tile="bg-accent-primary/10 text-accent-primary"
            caption="Nieuw deze maand"
            value={`${counts.newThisMonth} Relaties`}
          />
          <CountCard
            icon={<CircleCheck size={22} />}
            tile="bg-success/15 text-success"
            caption="Actieve Klanten"
            value={`${counts.activeCustomers} Klanten`}
          />
          <CountCard
            icon={<Truck size={22} />}
            tile="bg-purple-500/15 text-purple-600 dark:text-purple-300"
            caption="Totaal Leveranciers"
            value={`${counts.activeSuppliers} Leveranciers`}
          />
        </div>
      )}

      <Card className="flex flex-wrap items-center gap-4 p-4!">
        <SearchField
          placeholder="Zoek op naam of KVK..."
          value={search}
          onChange={(text) => {
            setSearch(text);
            setPage(1);
          }}
        />
        <div className="flex gap-2" role="group" aria-label="Relatietype">
          {FILTERS.map((f) => (
            <button
              key={f.value}
              type="button"
              aria-pressed={filter === f.value}
              className={`rounded-lg border px-4 py-2 text-sm font-medium ${
                filter === f.value
                  ? 'border-accent-primary bg-accent-primary text-white'
                  : 'border-border text-text-secondary hover:bg-bg'
              }`}
              onClick={() => {
                setFilter(f.value);
                setPage(1);
              }}
            >
              {f.label}
            </button>
          ))}
        </div>
      </Card>

      {loading ? (
        <Card aria-busy="true" className="text-center text-text-secondary">Laden...</Card>
      ) : failed ? (
        <Card className="flex flex-col items-center gap-4 text-center">
          <p className="text-danger">Laden van relaties mislukt.</p>
          <button type="button" className="btn-secondary" onClick={() => void load()}>
            Opnieuw proberen
          </button>
        </Card>
      ) : rows.length === 0 ? (
        <Card className="text-center text-text-secondary">Geen relaties gevonden</Card>
      ) : (
        <Card className="overflow-hidden p-0!">
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <thead className="border-b border-border bg-bg/50 text-text-secondary">
                <tr>
                  <SortHeader label="Bedrijf" column="name" sort={sort} onSort={onSort} />
                  <SortHeader label="KVK" column="kvk_number" sort={sort} onSort={onSort} />
                  <SortHeader label="Aangemaakt" column="created_at" sort={sort} onSort={onSort} />
                  <th className="px-4 py-3 text-left font-medium">Type</th>
                  <SortHeader label="Status" column="is_active" sort={sort} onSort={onSort} />
                  <th className="px-4 py-3 text-right font-medium">Acties</th>
                </tr>
              </thead>
              <tbody>
                {shown.rows.map((b) => (
                  <RecordRow key={b.id} record={b.id} className="border-b border-border last:border-0 hover:bg-bg/60" onOpen={() => view(b)}>
                    <td className="px-4 py-3">
                      <span className="flex items-center gap-2 font-medium text-text-primary">
                        <Building2 size={16} className="shrink-0 text-text-muted" />
                        {b.name}
                      </span>
                    </td>
                    <td className="px-4 py-3 text-text-secondary">{b.kvk_number || '-'}</td>
                    <td className="px-4 py-3 text-text-secondary">{formatDate(localDayOf(b.created_at))}</td>
                    <td className="px-4 py-3">
                      <span className="flex flex-wrap gap-1">
                        {b.is_customer && <Badge tone="success">Klant</Badge>}
                        {b.is_supplier && <Badge tone="purple">Leverancier</Badge>}
                      </span>
                    </td>
                    <td className="px-4 py-3">
                      {b.is_active ? <Badge tone="success">Actief</Badge> : <Badge tone="neutral">Inactief</Badge>}
                    </td>
                    <td className="px-4 py-3">
                      {/* A press on a button, also one that starts nothing, never opens the row. */}
                      <span className="flex justify-end gap-1" onClick={(e) => e.stopPropagation()}>
                        <button
                          type="button"
                          title="Bewerken"
                          aria-label="Bewerken"
                          className="rounded-md p-2 text-accent-primary hover:bg-accent-primary/10"
                          onClick={() => edit(b)}
                        >
                          <Pencil size={16} />
                        </button>
                        <button
                          type="button"
                          title="Verwijderen"
                          aria-label="Verwijderen"
                          className="rounded-md p-2 text-danger hover:bg-danger/10"
                          onClick={onPress(() => once(`delete:${b.id}`, () => remove(b)))}
                        >
                          <Trash2 size={16} />
                        </button>
                      </span>
                    </td>
                  </RecordRow>
                ))}
              </tbody>
            </table>
          </div>
          <Pager page={shown.page} pages={shown.pages} total={rows.length} noun="relaties" onPage={setPage} />
        </Card>
      )}
    </div>
  );
}
