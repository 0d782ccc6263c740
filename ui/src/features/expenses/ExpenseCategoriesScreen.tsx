import { Pencil, Plus, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { ActionBar } from '../../components/ActionBar';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { FrontLoading } from '../../components/FrontLoading';
import { LOAD_FAILED } from '../../components/LoadFailedScreen';
import { asStored, isAsStored } from '../../lib/asStored';
import {
  createExpenseCategory,
  deleteExpenseCategory,
  getCompany,
  getExpenseCategories,
  updateExpenseCategory,
} from '../../lib/commands';
import { failureText } from '../../lib/failureText';
import type { FrontProps } from '../../lib/navigation';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import { asSave } from '../../lib/saves';
import { askDialog } from '../../lib/services';
import type { ExpenseCategory } from '../../lib/types';

interface Draft {
  name: string;
  description: string;
  deductible: boolean;
}

const emptyDraft: Draft = { name: '', description: '', deductible: true };
const trimmedOrNull = (text: string) => (text.trim() === '' ? null : text.trim());
const readCategories = async () => getExpenseCategories((await getCompany()).id);

function DeductibleBox({ id, checked, onChange }: { id: string; checked: boolean; onChange: (v: boolean) => void }) {
  return (
    <label htmlFor={id} className="flex items-center gap-2 text-sm text-text-primary">
      <input id={id} type="checkbox" className="accent-accent-primary" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      BTW aftrekbaar
    </label>
  );
}

export function ExpenseCategoriesScreen({ dispatch }: FrontProps<'expense_categories'>) {
  const [categories, setCategories] = useState<ExpenseCategory[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [draft, setDraft] = useState<Draft>(emptyDraft);
  const [editId, setEditId] = useState<string | null>(null);
  const [edit, setEdit] = useState<Draft>(emptyDraft);
  // The category being edited is read anew first when a write may have changed it.
  const [editReading, setEditReading] = useState(false);
  const edits = useRef(0);

  const load = useCallback(async () => {
    try {
      setCategories(await readCategories());
    } catch (e) {
      console.error('Failed to load categories:', e);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const once = useOneAtATime();

  const add = async () => {
    if (draft.name.trim() === '') return;
    try {
      // The company read and the create on its answer are one save: the program's end waits for both.
      await asSave(async () => {
        const company = await getCompany();
        await createExpenseCategory({
          id: '',
          company_id: company.id,
          name: draft.name.trim(),
          description: trimmedOrNull(draft.description),
          is_vat_deductible: draft.deductible,
          is_active: true,
          created_at: '',
        });
      });
      setAdding(false);
      setDraft(emptyDraft);
      setError(null);
      await load();
    } catch (e) {
      console.error('Failed to add category:', e);
      setError(failureText(e));
    }
  };

  const stopEdit = () => {
    edits.current += 1;
    setEditId(null);
  };

  /** Edits the category as stored; an answer for an edit stopped or another one started changes nothing. */
  const startEdit = async (c: ExpenseCategory) => {
    const run = ++edits.current;
    setEditId(c.id);
    setEditReading(!isAsStored(c));
    try {
      const stored = await asStored(c, async () => {
        const all = await readCategories();
        if (run === edits.current) setCategories(all);
        return all.find((other) => other.id === c.id);
      });
      if (run !== edits.current) return;
      setEdit({ name: stored.name, description: stored.description ?? '', deductible: stored.is_vat_deductible });
      setEditReading(false);
    } catch (e) {
      console.error('Failed to load category:', e);
      if (run !== edits.current) return;
      stopEdit();
      setError(LOAD_FAILED);
    }
  };

  const saveEdit = async (c: ExpenseCategory) => {
    if (edit.name.trim() === '') return;
    // The edit the save was sent from: one opened meanwhile stays open.
    const run = edits.current;
    try {
      await updateExpenseCategory({
        ...c,
        name: edit.name.trim(),
        description: trimmedOrNull(edit.description),
        is_vat_deductible: edit.deductible,
      });
      if (run === edits.current) stopEdit();
      setError(null);
      await load();
    } catch (e) {
      console.error('Failed to update category:', e);
      setError('Fout bij bijwerken categorie.');
    }
  };

  const remove = async (c: ExpenseCategory) => {
    try {
      const yes = await askDialog('Weet je zeker dat je deze categorie wilt verwijderen?', {
        title: 'Categorie verwijderen',
        kind: 'warning',
      });
      if (!yes) return;
      await deleteExpenseCategory(c.id);
      setError(null);
      await load();
    } catch (e) {
      console.error('Failed to delete category:', e);
      setError('Fout bij verwijderen categorie.');
    }
  };

  const onBack = () => dispatch({ type: 'close', screen: 'expense_categories' });

  if (loading) return <FrontLoading screen="expense_categories" />;

  return (
    <div data-testid="front-expense_categories" className="flex h-screen flex-col bg-bg">
      <ActionBar actions={[]} onBack={onBack} />
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto max-w-3xl space-y-6 p-6">
          {error && (
            <AlertBanner variant="error" onDismiss={() => setError(null)}>
              {error}
            </AlertBanner>
          )}
          <div>
            <h1 className="text-2xl font-bold text-text-primary">Uitgavencategorieën</h1>
            <p className="text-sm text-text-secondary">Beheer categorieën voor uitgaven</p>
          </div>

          <Card>
            <div className="mb-4 flex items-center justify-between">
              <h2 className="text-lg font-semibold text-text-primary">Categorieën</h2>
              {!adding && (
                <button type="button" className="btn-primary px-3 py-1.5 text-sm" onClick={() => setAdding(true)}>
                  <Plus size={16} />
                  Categorie Toevoegen
                </button>
              )}
            </div>

            {adding && (
              <div className="mb-4 space-y-3 rounded-lg border border-border p-4">
                <div>
                  <label htmlFor="category-name" className="mb-1 block text-sm font-medium text-text-primary">
                    Naam *
                  </label>
                  <input
                    id="category-name"
                    type="text"
                    autoFocus
                    placeholder="Bijv. Hardware"
                    className="w-full px-3 py-2 text-sm"
                    value={draft.name}
                    onChange={(e) => setDraft({ ...draft, name: e.target.value })}
                  />
                </div>
                <div>
                  <label htmlFor="category-description" className="mb-1 block text-sm font-medium text-text-primary">
                    Beschrijving (optioneel)
                  </label>
                  <input
                    id="category-description"
                    type="text"
                    placeholder="Bijv. Computers en randapparatuur"
                    className="w-full px-3 py-2 text-sm"
                    value={draft.description}
                    onChange={(e) => setDraft({ ...draft, description: e.target.value })}
                  />
                </div>
                <DeductibleBox id="category-deductible" checked={draft.deductible} onChange={(deductible) => setDraft({ ...draft, deductible })} />
                <div className="flex justify-end gap-2">
                  <button
                    type="button"
                    className="btn-secondary px-3 py-1.5 text-sm"
                    onClick={() => {
                      setAdding(false);
                      setDraft(emptyDraft);
                    }}
                  >
                    Annuleren
                  </button>
                  <button
                    type="button"
                    className="btn-primary px-3 py-1.5 text-sm"
                    disabled={draft.name.trim() === ''}
                    onClick={onPress(() => once('add', add))}
                  >
                    Toevoegen
                  </button>
                </div>
              </div>
            )}

            {categories.length === 0 ? (
              <p className="text-sm text-text-muted">Nog geen categorieën. Voeg er een toe om te beginnen.</p>
            ) : (
              <ul className="space-y-2">
                {categories.map((c) =>
                  editId === c.id && editReading ? (
                    <li key={c.id} aria-busy="true" className="rounded-lg border border-accent-primary p-3 text-sm text-text-secondary">
                      Laden...
                    </li>
                  ) : editId === c.id ? (
                    <li key={c.id} className="flex flex-wrap items-center gap-3 rounded-lg border border-accent-primary p-3">
                      <div className="min-w-0 flex-1 space-y-2">
                        <input
                          type="text"
                          aria-label="Naam"
                          className="w-full px-3 py-2 text-sm"
                          value={edit.name}
                          onChange={(e) => setEdit({ ...edit, name: e.target.value })}
                        />
                        <input
                          type="text"
                          aria-label="Beschrijving"
                          placeholder="Beschrijving"
                          className="w-full px-3 py-2 text-sm"
                          value={edit.description}
                          onChange={(e) => setEdit({ ...edit, description: e.target.value })}
                        />
                        <DeductibleBox id={`category-${c.id}-deductible`} checked={edit.deductible} onChange={(deductible) => setEdit({ ...edit, deductible })} />
                      </div>
                      <div className="flex gap-2">
                        <button type="button" className="btn-secondary px-3 py-1.5 text-sm" onClick={stopEdit}>
                          Annuleren
                        </button>
                        <button type="button" className="btn-primary px-3 py-1.5 text-sm" onClick={onPress(() => once(`save:${c.id}`, () => saveEdit(c)))}>
                          Opslaan
                        </button>
                      </div>
                    </li>
                  ) : (
                    <li key={c.id} className="flex items-center gap-3 rounded-lg border border-border p-3">
                      <div className="min-w-0 flex-1">
                        <p className="font-medium text-text-primary">{c.name}</p>
                        {c.description && <p className="text-sm text-text-muted">{c.description}</p>}
                        <p className="mt-1 text-xs text-text-secondary">BTW aftrekbaar: {c.is_vat_deductible ? 'Ja' : 'Nee'}</p>
                      </div>
                      <button
                        type="button"
                        title="Bewerken"
                        aria-label={`${c.name} bewerken`}
                        className="rounded p-1.5 text-text-secondary hover:bg-bg"
                        onClick={() => void startEdit(c)}
                      >
                        <Pencil size={16} />
                      </button>
                      <button
                        type="button"
                        title="Verwijderen"
                        aria-label={`${c.name} verwijderen`}
                        className="rounded p-1.5 text-danger hover:bg-danger/10"
                        onClick={onPress(() => once(`delete:${c.id}`, () => remove(c)))}
                      >
                        <Trash2 size={16} />
                      </button>
                    </li>
                  ),
                )}
              </ul>
            )}
          </Card>
        </div>
      </div>
    </div>
  );
}
