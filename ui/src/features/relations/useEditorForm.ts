import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { ActionBarAction } from '../../components/ActionBar';
import { asStored, isAsStored } from '../../lib/asStored';
import { useOneAtATime } from '../../lib/oneAtATime';
import { asSave } from '../../lib/saves';
import { useReopen } from '../../lib/unsavedChanges';
import { fieldsTypedSince, useShownOpening, useShownNow } from '../../lib/typedSince';
import { reportFailure } from './feedback';

interface EditorFormRules<R, F extends object> {
  toForm: (record: R) => F;
  /** Reads the record as stored now; undefined when it is stored no more. */
  read: (record: NonNullable<R>) => Promise<NonNullable<R> | undefined>;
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

/** What the editor shows of its record: being read, the form, or the failure of the read. */
export type Reading = 'reading' | 'form' | 'failed';

/**
 * The form of the relation and contact editors. It starts from the record the
 * screen was opened with as stored (read anew when a write may have changed
 * it, the form waiting meanwhile), and afresh when the screen is opened again
 * (`openings` grows) with another one than it shows, after asking when typed
 * input would be lost. The bar's "Opslaan" submits the form, so the browser
 * checks the required fields first; a problem with the form is shown and
 * nothing is sent.
 */
export function useEditorForm<R extends object | null, F extends object>(
  record: R,
  openings: number | undefined,
  { toForm, read, check, store, saved }: EditorFormRules<R, F>,
) {
  // The record the frame handed, and the one the form stands on: the same, or it as read anew.
  const [handed, setHanded] = useState<R>(record);
  const [opened, setOpened] = useState<R>(record);
  const [form, setForm] = useState<F>(() => toForm(record));
  const [reading, setReading] = useState<Reading>(() => (isAsStored(record) ? 'form' : 'reading'));
  const [saving, setSaving] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);
  const once = useOneAtATime();

  const unsaved = !sameForm(form, toForm(opened));
  const shownNow = useShownNow(form);
  const shownOpening = useShownOpening();
  /** Shows `next` as stored: at once, or once read anew; an answer for an opening gone changes nothing. */
  const take = (next: R) => {
    const shown = shownOpening.sent();
    const show = (stored: R) => {
      setOpened(stored);
      setForm(toForm(stored));
      setReading('form');
    };
    if (isAsStored(next)) return show(next);
    const handedNow = next as NonNullable<R>;
    setReading('reading');
    asStored(handedNow, () => read(handedNow)).then(
      (stored) => shown() && show(stored),
      (err: unknown) => {
        console.error('Failed to load:', err);
        if (shown()) setReading('failed');
      },
    );
  };
  // The first opening; later ones come through useReopen.
  const firstOpening = useRef({ record, take });
  useEffect(() => {
    const { record: first, take: takeFirst } = firstOpening.current;
    if (!isAsStored(first)) takeFirst(first);
  }, []);
  // The record it shows, opened again (a second "new"), keeps what is typed.
  useReopen(record, openings, () => unsaved && record !== handed, (next) => {
    if (next === handed) return false;
    shownOpening.next();
    setHanded(next);
    take(next);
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

  return { opened, reading, form, set, formRef, submit, saveAction };
}
