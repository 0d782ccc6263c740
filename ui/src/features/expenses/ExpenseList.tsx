import { Calendar, ChevronDown, ChevronUp, Plus, Receipt, Settings, Tag, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { Pager } from '../../components/Pager';
import { RecordRow } from '../../components/RecordRow';
import { SearchField } from '../../components/SearchField';
import { deleteExpense, getCompany, getExpenseCategories, getExpenses } from '../../lib/commands';
import { formatCurrency, formatDate, NOT_LOADED, NOT_LOADED_TEXT } from '../../lib/format';
import type { PageProps } from '../../lib/navigation';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import { clampPage, pageCount, pageRows } from '../../lib/paging';
import { askDialog } from '../../lib/services';
import type { Expense, ExpenseCategory } from '../../lib/types';
import { paymentMethodLabels } from '../../lib/vocab';
import { categoryLabel } from './categories';
import {
  categoryFilterOptions,
  deleteQuestion,
  expenseSummary,
  filterExpenses,
  nextSort,
  sortExpenses,
  type SortKey,
  type SortState,
} from './listRules';

const COLUMNS: { key: SortKey; label: string; right?: boolean }[] = [
  { key: 'date', label: 'Datum' },
  { key: 'description', label: 'Omschrijving' },
  { key: 'category', label: 'Categorie' },
  { key: 'payment_method', label: 'Betaalmethode' },
  { key: 'vat_amount', label: 'BTW', right: true },
  { key: 'amount', label: 'Bedrag', right: true },
];

const LOAD_FAILED = 'Kon uitgaven niet laden. Probeer de pagina te vernieuwen.';

export function ExpenseList({ dispatch }: PageProps) {
  const [expenses, setExpenses] = useState<Expense[] | null>(null);
  const [categories, setCategories] = useState<ExpenseCategory[] | null>(null);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('all');
  const [sort, setSort] = useState<SortState>({ key: 'date', direction: 'desc' });
  const [page, setPage] = useState(1);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    // The list and the categories land apart: a failure of one keeps the other.
    let failed = false;
    const fail = (e: unknown) => {
      console.error('Failed to load expenses:', e);
      failed = true;
    };
    // Removed categories too: an expense booked in one keeps its VAT rule.
    const categoriesLoaded = getCompany()
      .then((company) => getExpenseCategories(company.id, true))
      .then(setCategories, fail);
    const listLoaded = getExpenses().then(setExpenses, fail);
    await Promise.all([categoriesLoaded, listLoaded]);
    setError(failed ? LOAD_FAILED : null);
    setLoading(false);
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const once = useOneAtATime();

  const remove = async (expense: Expense) => {
    try {
      const yes = await askDialog(deleteQuestion(expense.description), { title: 'Uitgave verwijderen', kind: 'warning' });
      if (!yes) return;
      await deleteExpense(expense.id);
    } catch (e) {
      console.error('Failed to delete:', e);
      setError('Kon uitgave niet verwijderen. Probeer het opnieuw.');
      return;
    }
    await load();
  };

  const list = expenses ?? [];
  const summary = expenseSummary(list, categories ?? []);
  const shown = sortExpenses(filterExpenses(list, search, category), sort);
  const pages = pageCount(shown.length);
  const current = clampPage(page, pages);
  useEffect(() => {
    if (current !== page) setPage(current);
  }, [current, page]);

  const edit = (expense: Expense | null) => dispatch({ type: 'open', screen: 'expense_editor', record: expense });

  return (
    <div className="space-y-6">
      {error && (
        <AlertBanner variant="error" onDismiss={() => setError(null)}>
          {error}
        </AlertBanner>
      )}

      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold text-text-primary">Uitgaven</h1>
          <p className="text-sm text-text-secondary">Beheer bedrijfskosten en declaraties</p>
        </div>
        <div className="flex gap-2">
          <button
            type="button"
            className="btn-secondary"
            onClick={() => dispatch({ type: 'open', screen: 'expense_categories', record: null })}
          >
            <Settings size={16} />
            Categorieën
          </button>
          <button type="button" className="btn-primary" onClick={() => edit(null)}>
            <Plus size={16} />
            Nieuwe Uitgave
          </button>
        </div>
      </div>

      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <Card>
          <p className="text-sm text-text-secondary">Totaal Uitgaven</p>
          <p className="mt-2 text-2xl font-bold text-text-primary">{expenses ? formatCurrency(summary.total) : NOT_LOADED}</p>
        </Card>
        <Card>
          <p className="text-sm text-text-secondary">BTW Voorbelasting</p>
          <p className="mt-2 text-2xl font-bold text-accent-teal">{expenses && categories ? formatCurrency(summary.deductibleVat) : NOT_LOADED}</p>
        </Card>
        <Card>
          <p className="text-sm text-text-secondary">Aantal Uitgaven</p>
          <p className="mt-2 text-2xl font-bold text-text-primary">{expenses ? summary.count : NOT_LOADED}</p>
        </Card>
      </div>

      <Card className="flex flex-col gap-3 md:flex-row">
        <SearchField
          placeholder="Zoek uitgaven..."
          value={search}
          onChange={(text) => {
            setSearch(text);
            setPage(1);
          }}
        />
        <select
          aria-label="Categorie"
          className="px-3 py-2 text-sm md:w-64"
          value={category}
          onChange={(e) => {
            setCategory(e.target.value);
            setPage(1);
          }}
        >
          {categoryFilterOptions(list).map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
      </Card>

      {loading ? (
        <Card aria-busy="true" className="text-center text-text-secondary">Laden...</Card>
      ) : expenses === null ? (
        <Card className="text-center text-danger">{NOT_LOADED_TEXT}</Card>
      ) : shown.length === 0 ? (
        <Card className="text-center text-text-secondary">Geen uitgaven gevonden</Card>
      ) : (
        <div className="card overflow-hidden">
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <thead className="border-b border-border bg-bg/50 text-left text-xs font-semibold text-text-secondary">
                <tr>
                  {COLUMNS.map((c) => {
                    const active = sort.key === c.key;
                    const Chevron = active && sort.direction === 'desc' ? ChevronDown : ChevronUp;
                    return (
                      <th key={c.key} className={`px-4 py-3 ${c.right ? 'text-right' : ''}`}>
                        <button
                          type="button"
                          className={`inline-flex items-center gap-1 align-middle ${c.right ? 'flex-row-reverse' : ''}`}
                          onClick={() => {
                            setSort((s) => nextSort(s, c.key));
                            setPage(1);
                          }}
                        >
                          {c.label}
                          <Chevron size={14} className={active ? '' : 'opacity-30'} />
                        </button>
                      </th>
                    );
                  })}
                  <th className="px-4 py-3 text-right">Acties</th>
                </tr>
              </thead>
              <tbody>
                {pageRows(shown, current).map((e) => (
                  <RecordRow key={e.id} record={e.id} className="border-b border-border last:border-0 hover:bg-bg" onOpen={() => edit(e)}>
                    <td className="px-4 py-3 whitespace-nowrap text-text-secondary">
                      <span className="inline-flex items-center gap-2">
                        <Calendar size={14} />
                        {formatDate(e.date)}
                      </span>
                    </td>
                    <td className="px-4 py-3 text-text-primary">
                      <span className="inline-flex items-center gap-2">
                        <Receipt size={14} className="shrink-0 text-accent-primary" />
                        {e.description}
                      </span>
                    </td>
                    <td className="px-4 py-3 text-text-secondary">
                      <span className="inline-flex items-center gap-2">
                        <Tag size={14} />
                        {categoryLabel(e.category)}
                      </span>
                    </td>
                    <td className="px-4 py-3 text-text-secondary">{paymentMethodLabels[e.payment_method] ?? e.payment_method}</td>
                    <td className="px-4 py-3 text-right whitespace-nowrap text-text-secondary">{formatCurrency(e.vat_amount)}</td>
                    <td className="px-4 py-3 text-right font-semibold whitespace-nowrap text-text-primary">
                      {formatCurrency(e.amount)}
                    </td>
                    <td className="px-4 py-3 text-right" onClick={(ev) => ev.stopPropagation()}>
                      <button
                        type="button"
                        title="Verwijderen"
                        aria-label={`${e.description} verwijderen`}
                        className="rounded p-1.5 text-danger hover:bg-danger/10"
                        onClick={onPress(() => once(`delete:${e.id}`, () => remove(e)))}
                      >
                        <Trash2 size={16} />
                      </button>
                    </td>
                  </RecordRow>
                ))}
              </tbody>
            </table>
          </div>
          <Pager page={current} pages={pages} total={shown.length} noun="uitgaven" onPage={setPage} />
        </div>
      )}
    </div>
  );
}
