import { addDays, addMonths } from '../../lib/dates';
import { keptLines, linesEqual, sameFields, storedFields, type EditorLine } from '../../lib/lines';
import { DEFAULT_OFFERTE_INTRO, DEFAULT_OFFERTE_OUTRO } from '../../lib/offerteTexts';
import type { Company, CreateOfferteRequest, Offerte, OfferteLine, OfferteStoredStatus, UpdateOfferteRequest } from '../../lib/types';
import { deletableOfferteStatuses } from '../../lib/vocab';

// The quote editor's rules: its form, what counts as a change, which actions
// it offers in which state, what it sends, and the due-date presets of the
// conversion into an invoice.

export interface HeaderForm {
  business_id: string;
  contact_id: string;
  offerte_date: string;
  valid_until: string;
  subject: string;
  intro_text: string;
  outro_text: string;
  notes: string;
}

export interface Snapshot {
  header: HeaderForm;
  rows: EditorLine[];
}

export function initialHeader(offerte: Offerte | null, today: string): HeaderForm {
  if (!offerte) {
    return {
      business_id: '',
      contact_id: '',
      offerte_date: today,
      valid_until: addDays(today, 30),
      subject: '',
      intro_text: DEFAULT_OFFERTE_INTRO,
      outro_text: DEFAULT_OFFERTE_OUTRO,
      notes: '',
    };
  }
  return {
    business_id: offerte.business_id,
    contact_id: offerte.contact_id ?? '',
    offerte_date: offerte.offerte_date,
    valid_until: offerte.valid_until,
    subject: offerte.subject ?? '',
    intro_text: offerte.intro_text ?? '',
    outro_text: offerte.outro_text ?? '',
    notes: offerte.notes ?? '',
  };
}

/**
 * The stored defaults of a new quote's texts, each applied only where the
 * field still holds the built-in text, so what the user typed meanwhile stays.
 */
export function withDefaultTexts(header: HeaderForm, defaults: { intro_text: string | null; outro_text: string | null }): HeaderForm {
  return {
    ...header,
    intro_text: header.intro_text === DEFAULT_OFFERTE_INTRO && defaults.intro_text !== null ? defaults.intro_text : header.intro_text,
    outro_text: header.outro_text === DEFAULT_OFFERTE_OUTRO && defaults.outro_text !== null ? defaults.outro_text : header.outro_text,
  };
}

function linesOf(rows: readonly EditorLine[], offerteId?: string): OfferteLine[] {
  return rows.map((row) => ({ ...(offerteId ? { offerte_id: offerteId } : {}), ...storedFields(row) }));
}

const orNull = (text: string): string | null => (text === '' ? null : text);

/** The header as the quote commands take it; an emptied field is sent as none, so it is cleared. */
function headerFields(header: HeaderForm) {
  return {
    business_id: header.business_id,
    contact_id: orNull(header.contact_id),
    offerte_date: header.offerte_date,
    valid_until: header.valid_until,
    subject: orNull(header.subject),
    intro_text: orNull(header.intro_text),
    outro_text: orNull(header.outro_text),
    notes: orNull(header.notes),
  };
}

export function createRequest(company: Company, header: HeaderForm, rows: readonly EditorLine[]): CreateOfferteRequest {
  return {
    offerte: { company_id: company.id, ...headerFields(header) },
    lines: linesOf(rows),
  };
}

/** The quote as it was opened, with the form's header laid over it; the lines replace the stored ones. */
export function updateRequest(offerte: Offerte, header: HeaderForm, rows: readonly EditorLine[]): UpdateOfferteRequest {
  return {
    offerte: { ...offerte, ...headerFields(header) },
    lines: linesOf(rows, offerte.id),
  };
}

/** The header or rows differ from what was opened, loaded or last saved. */
export function formChanged(header: HeaderForm, rows: readonly EditorLine[], snapshot: Snapshot): boolean {
  return !sameFields(header, snapshot.header) || !linesEqual(rows, snapshot.rows);
}

/**
 * A new quote has unsaved input once it could be saved; a stored one when its
 * header or rows differ from what was last loaded or saved.
 */
export function hasUnsavedChanges(offerte: Offerte | null, header: HeaderForm, rows: readonly EditorLine[], snapshot: Snapshot): boolean {
  if (!offerte) return header.business_id !== '' && keptLines(rows).length > 0;
  return formChanged(header, rows, snapshot);
}

export const isReadOnly = (offerte: Offerte | null): boolean => offerte !== null && offerte.effective_status !== 'concept';

export const isConvertible = (offerte: Offerte | null): boolean =>
  offerte !== null && offerte.effective_status === 'geaccepteerd' && offerte.invoice_id === null;

export type ActionId = 'pdf' | 'send' | 'accept' | 'reject' | 'convert' | 'archive' | 'unarchive' | 'delete' | 'save';

/** An action of the bar without its icon and handler. */
export interface ActionState {
  id: ActionId;
  label: string;
  disabled: boolean;
  disabledReason?: string;
  tooltip?: string;
  primary?: boolean;
  variant?: 'success' | 'danger';
  align?: 'right';
  loading?: boolean;
  loadingLabel?: string;
}

export interface ActionInput {
  offerte: Offerte | null;
  unsaved: boolean;
  saving: boolean;
  converting: boolean;
  exporting: boolean;
}

/** The action bar of the editor in a given state, in its order. */
export function editorActions({ offerte, unsaved, saving, converting, exporting }: ActionInput): ActionState[] {
  const isNew = offerte === null;
  const status = offerte?.effective_status;
  const saveable = (isNew || status === 'concept') && unsaved;
  const convertible = isConvertible(offerte);
  const hasInvoice = offerte?.invoice_id != null;
  const archived = offerte?.archived_at != null;
  const deletable = offerte !== null && deletableOfferteStatuses.includes(offerte.effective_status);
  const main: ActionId | null = saveable ? 'save' : status === 'verstuurd' ? 'accept' : convertible ? 'convert' : null;
  const firstSave = 'Sla de offerte eerst op.';

  return [
    {
      id: 'pdf',
      label: 'PDF',
      disabled: isNew,
      disabledReason: 'Sla de offerte eerst op om een PDF te maken.',
      tooltip: 'Download als PDF',
      loading: exporting,
      loadingLabel: 'PDF maken…',
    },
    {
      id: 'send',
      label: 'Markeer als verzonden',
      disabled: status !== 'concept',
      disabledReason: isNew ? firstSave : 'Alleen mogelijk bij een concept-offerte.',
      tooltip: "Status wijzigen naar 'Verstuurd'",
    },
    {
      id: 'accept',
      label: 'Accepteren',
      disabled: status !== 'verstuurd',
      disabledReason: 'Alleen mogelijk bij een verzonden offerte.',
      tooltip: 'Markeer als geaccepteerd',
      variant: 'success',
      primary: main === 'accept',
    },
    {
      id: 'reject',
      label: 'Afwijzen',
      disabled: status !== 'verstuurd' && status !== 'verlopen',
      disabledReason: 'Alleen mogelijk bij een verzonden of verlopen offerte.',
      tooltip: 'Markeer als afgewezen',
      variant: 'danger',
    },
    {
      id: 'convert',
      label: hasInvoice ? 'Factuur aangemaakt' : 'Naar factuur',
      disabled: !convertible,
      disabledReason: hasInvoice
        ? 'Er is al een factuur aangemaakt voor deze offerte.'
        : 'Alleen mogelijk bij een geaccepteerde offerte.',
      tooltip: 'Omzetten naar factuur',
      primary: main === 'convert',
      loading: converting,
      loadingLabel: 'Omzetten...',
    },
    archived
      ? { id: 'unarchive', label: 'Terugzetten uit archief', disabled: false }
      : { id: 'archive', label: 'Archiveren', disabled: isNew, disabledReason: firstSave },
    {
      id: 'delete',
      label: 'Verwijderen',
      disabled: !deletable,
      disabledReason: isNew ? firstSave : 'Alleen concept-, afgewezen- of verlopen offertes kunnen worden verwijderd.',
      variant: 'danger',
    },
    {
      id: 'save',
      label: 'Opslaan',
      disabled: !saveable,
      disabledReason:
        !isNew && status !== 'concept' ? 'Alleen concept-offertes kunnen worden bewerkt.' : 'Geen wijzigingen om op te slaan.',
      align: 'right',
      primary: main === 'save',
      loading: saving,
    },
  ];
}

/** The status changes of the bar, with their questions' titles. */
export const statusChanges = {
  send: { status: 'verstuurd', title: 'Versturen' },
  accept: { status: 'geaccepteerd', title: 'Accepteren' },
  reject: { status: 'afgewezen', title: 'Afwijzen' },
} as const satisfies Record<string, { status: OfferteStoredStatus; title: string }>;

export const statusQuestion = (title: string): string => `Offerte ${title.toLowerCase()}?`;

export type DuePreset = '1week' | '2weeks' | '1month' | 'custom';

export const duePresets: readonly { value: DuePreset; label: string }[] = [
  { value: '1week', label: '1 week' },
  { value: '2weeks', label: '2 weken' },
  { value: '1month', label: '1 maand' },
  { value: 'custom', label: 'Aangepast' },
];

/**
 * One calendar month later on the same day, or on the target month's last day
 * when it is shorter: 31 January gives 28 or 29 February.
 */
export const addOneMonth = (date: string): string => addMonths(date, 1);

/** The due date a preset gives from today; "custom" keeps the date as it is. */
export function presetDueDate(preset: DuePreset, today: string, current: string): string {
  switch (preset) {
    case '1week':
      return addDays(today, 7);
    case '2weeks':
      return addDays(today, 14);
    case '1month':
      return addOneMonth(today);
    case 'custom':
      return current;
  }
}
