import { useRef, useState, type FormEvent } from 'react';
import type { ActionBarAction } from '../../components/ActionBar';
import { useOneAtATime } from '../../lib/oneAtATime';
import { asSave } from '../../lib/saves';
import { useReopen } from '../../lib/unsavedChanges';
import { fieldsTypedSince, useShownOpening, useShownNow } from '../../lib/typedSince';
import { reportFailure } from './feedback';

interface EditorFormRules<R, F extends object> {
  toForm: (record: R) => F;
  /** What is wrong with the form, or null. */
  check: (form: F) => string | null;
  /** Stores the form for the record the screen was opened with; answers the record as stored. */
  store: (form: F, opened: R) => Promise<NonNullable<R>>;
  /** After a save; `staysOpen` when the editor stays, to keep what was typed while it ran or the opening it shows by then. */
  saved: (staysOpen: boolean) => void;
}

/** True when both forms hold the same values. */
export function sameForm<F extends object>(a: F, b: F): boolean {
  return (Object.keys(a) as (keyof F)[]).every((k) => a[k] === b[k]);
}

/**
 * The form of the relation and contact editors. It starts from the record the
 * screen was opened with, and afresh when the screen is opened again
 * (`openings` grows) with another one than it shows, after asking when typed
 * input would be lost. The bar's "Opslaan" submits the form, so the browser
 * checks the required fields first; a problem with the form is shown and
 * nothing is sent.
 */
export function useEditorForm<R, F extends object>(
  record: R,
  openings: number | undefined,
  { toForm, check, store, saved }: EditorFormRules<R, F>,
) {
  const [opened, setOpened] = useState<R>(record);
  const [form, setForm] = useState<F>(() => toForm(record));
  const [saving, setSaving] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);
  const once = useOneAtATime();

  const unsaved = !sameForm(form, toForm(opened));
  const shownNow = useShownNow(form);
  const shownOpening = useShownOpening();
  // The record it shows, opened again (a second "new"), keeps what is typed.
  useReopen(record, openings, () => unsaved && record !== opened, (next) => {
    if (next === opened) return false;
    shownOpening.next();
    setOpened(next);
    setForm(toForm(next));
  });

  const set = <K extends keyof F>(field: K) => (value: F[K]) => setForm((f) => ({ ...f, [field]: value }));

  const save = async () => {
    const problem = check(form);
    if (problem) {
      window.alert(problem);
      return;
    }
    setSaving(true);
    const shown = shownOpening.sent();
    try {
      const stored = await asSave(() => store(form, opened));
      if (!shown()) {
        // The editor shows another opening by now, and stays as it is.
        saved(true);
        return;
      }
      const staysOpen = !sameForm(form, shownNow.current);
      if (staysOpen) {
        // Closing would drop what was typed while the save ran: the editor
        // stays on the record as stored, with that input unsaved over it.
        setOpened(stored);
        setForm((shown) => fieldsTypedSince(toForm(stored), form, shown));
      }
      saved(staysOpen);
    } catch (err) {
      reportFailure('Failed to save:', err, 'Fout bij opslaan');
    } finally {
      setSaving(false);
    }
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    void once('save', save);
  };

  const saveAction: ActionBarAction = {
    id: 'save',
    label: 'Opslaan',
    primary: true,
    align: 'right',
    loading: saving,
    loadingLabel: 'Opslaan...',
    onClick: () => formRef.current?.requestSubmit(),
  };

  return { opened, form, set, formRef, submit, saveAction };
}
