import { describe, expect, it } from 'vitest';
import { fromStored, newLine, type EditorLine } from '../../lib/lines';
import { documentTotals, lineTotalCents } from '../../lib/money';
import { DEFAULT_OFFERTE_INTRO, DEFAULT_OFFERTE_OUTRO } from '../../lib/offerteTexts';
import type { Company, Offerte, OfferteEffectiveStatus } from '../../lib/types';
import {
  addOneMonth,
  createRequest,
  editorActions,
  hasUnsavedChanges,
  initialHeader,
  presetDueDate,
  updateRequest,
  withDefaultTexts,
  type ActionId,
  type ActionInput,
  type DuePreset,
} from './offerteEditor';

function stored(effective_status: OfferteEffectiveStatus, extra: Partial<Offerte> = {}): Offerte {
  return {
    id: 'q1',
    company_id: 'c1',
    business_id: 'b1',
    contact_id: null,
    offerte_number: 'OFF-2026-001',
    offerte_date: '2026-03-01',
    valid_until: '2026-03-31',
    status: effective_status === 'verlopen' ? 'verstuurd' : effective_status,
    effective_status,
    subject: 'Website',
    intro_text: null,
    outro_text: null,
    subtotal: 0,
    vat_total: 0,
    total: 0,
    invoice_id: null,
    notes: null,
    archived_at: null,
    created_at: '2026-03-01T10:00:00Z',
    updated_at: '2026-03-01T10:00:00Z',
    ...extra,
  };
}

const row = (description: string, quantity: number, unitPrice: number, vatRate = 21): EditorLine => ({
  description,
  quantity,
  unitPrice,
  vatRate,
});

describe('quote editor amounts', () => {
  it.each([
    // The stored rule: the unit price is rounded to cents before the quantity counts.
    [[row('Uren', 3, 0.335)], 102, 21, 123],
    [[row('Licentie', 3, 19.99)], 5997, 1259, 7256],
    // VAT rounded per line: 4.5 + 4.5 cents.
    [[row('a', 1, 0.5, 9), row('b', 1, 0.5, 9)], 100, 10, 110],
    // A row without description still counts on screen.
    [[row('', 2, 10, 0), row('Reis', 1, 12.5, 9)], 3250, 113, 3363],
  ])('%o', (rows, subtotal, vatTotal, total) => {
    expect(documentTotals(rows)).toEqual({ subtotal, vatTotal, total });
  });

  it('sends each kept row with its price and total in cents', () => {
    const company = { id: 'c1' } as Company;
    const header = { ...initialHeader(null, '2026-03-01'), business_id: 'b1', subject: '', notes: '' };
    const request = createRequest(company, header, [row('Uren', 3, 0.335)]);
    expect(request.lines).toEqual([{ description: 'Uren', quantity: 3, unit_price: 34, vat_rate: 21, total: 102 }]);
    expect(request.offerte).toMatchObject({ company_id: 'c1', business_id: 'b1', subject: null, notes: null, contact_id: null });
    expect(lineTotalCents(row('x', 8, 0.125))).toBe(104);
  });

  it('an update sends the opened quote with the form laid over it, a cleared field as none', () => {
    const quote = stored('concept', { contact_id: 'p1', notes: 'oud' });
    const header = { ...initialHeader(quote, '2026-03-05'), subject: 'Nieuw', notes: '' };
    const { offerte, lines } = updateRequest(quote, header, [row(' Uren ', 1, 10)]);
    expect(offerte).toEqual({ ...quote, subject: 'Nieuw', notes: null });
    expect(lines).toEqual([{ offerte_id: 'q1', description: ' Uren ', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }]);
  });
});

describe('quote editor form', () => {
  it('a new quote starts today, valid for 30 days, with the built-in texts', () => {
    expect(initialHeader(null, '2026-01-15')).toMatchObject({
      offerte_date: '2026-01-15',
      valid_until: '2026-02-14',
      intro_text: DEFAULT_OFFERTE_INTRO,
      outro_text: DEFAULT_OFFERTE_OUTRO,
    });
  });

  it('stored default texts replace only the texts the user left alone', () => {
    const header = { ...initialHeader(null, '2026-01-15'), outro_text: 'Mijn eigen afsluiting' };
    expect(withDefaultTexts(header, { intro_text: 'Beste klant,', outro_text: 'Groet' })).toMatchObject({
      intro_text: 'Beste klant,',
      outro_text: 'Mijn eigen afsluiting',
    });
    expect(withDefaultTexts(header, { intro_text: null, outro_text: null }).intro_text).toBe(DEFAULT_OFFERTE_INTRO);
  });

  it('loaded lines become rows in euros', () => {
    expect([{ id: 'l1', description: 'Uren', quantity: 1.125, unit_price: 3350, vat_rate: 9, total: 3769 }].map(fromStored)).toEqual([
      { id: 'l1', description: 'Uren', quantity: 1.125, unitPrice: 33.5, vatRate: 9 },
    ]);
  });

  it('knows unsaved input', () => {
    const fresh = initialHeader(null, '2026-01-15');
    const snapshotNew = { header: fresh, rows: [newLine()] };
    // A new quote: only once it has a relation and a valid row.
    expect(hasUnsavedChanges(null, { ...fresh, subject: 'x' }, [newLine()], snapshotNew)).toBe(false);
    expect(hasUnsavedChanges(null, { ...fresh, business_id: 'b1' }, [row('', 1, 5)], snapshotNew)).toBe(false);
    expect(hasUnsavedChanges(null, { ...fresh, business_id: 'b1' }, [row('Uren', 1, 5)], snapshotNew)).toBe(true);

    const quote = stored('concept');
    const header = initialHeader(quote, '2026-01-15');
    const rows = [row('Uren', 1, 5)];
    const snapshot = { header, rows: [...rows] };
    expect(hasUnsavedChanges(quote, header, rows, snapshot)).toBe(false);
    expect(hasUnsavedChanges(quote, { ...header, notes: 'n' }, rows, snapshot)).toBe(true);
    expect(hasUnsavedChanges(quote, header, [row('Uren', 2, 5)], snapshot)).toBe(true);
    // A row the save dropped is still a difference from what was saved.
    expect(hasUnsavedChanges(quote, header, [...rows, newLine()], snapshot)).toBe(true);
  });
});

describe('quote editor action bar', () => {
  type Expect = true | string;
  const base: Omit<ActionInput, 'offerte'> = { unsaved: false, saving: false, converting: false, exporting: false };
  const firstSave = 'Sla de offerte eerst op.';
  const notDeletable = 'Alleen concept-, afgewezen- of verlopen offertes kunnen worden verwijderd.';

  // Per state: each action enabled (true) or its disabled reason, then the main action.
  const table: [string, Offerte | null, boolean, Partial<Record<ActionId, Expect>>, ActionId | null][] = [
    ['new, nothing to save', null, false, {
      pdf: 'Sla de offerte eerst op om een PDF te maken.', send: firstSave, accept: 'Alleen mogelijk bij een verzonden offerte.',
      reject: 'Alleen mogelijk bij een verzonden of verlopen offerte.', convert: 'Alleen mogelijk bij een geaccepteerde offerte.',
      archive: firstSave, delete: firstSave, save: 'Geen wijzigingen om op te slaan.',
    }, null],
    ['new with input', null, true, { save: true }, 'save'],
    ['concept, unchanged', stored('concept'), false, {
      pdf: true, send: true, accept: 'Alleen mogelijk bij een verzonden offerte.', archive: true, delete: true,
      save: 'Geen wijzigingen om op te slaan.',
    }, null],
    ['concept, changed', stored('concept'), true, { send: true, save: true }, 'save'],
    ['verstuurd', stored('verstuurd'), true, {
      send: 'Alleen mogelijk bij een concept-offerte.', accept: true, reject: true, delete: notDeletable,
      save: 'Alleen concept-offertes kunnen worden bewerkt.',
    }, 'accept'],
    ['verlopen', stored('verlopen'), false, { accept: 'Alleen mogelijk bij een verzonden offerte.', reject: true, delete: true }, null],
    ['geaccepteerd', stored('geaccepteerd'), false, { convert: true, reject: 'Alleen mogelijk bij een verzonden of verlopen offerte.', delete: notDeletable }, 'convert'],
    ['converted', stored('geaccepteerd', { invoice_id: 'i1' }), false, { convert: 'Er is al een factuur aangemaakt voor deze offerte.' }, null],
    ['afgewezen', stored('afgewezen'), false, { reject: 'Alleen mogelijk bij een verzonden of verlopen offerte.', delete: true }, null],
    ['archived concept', stored('concept', { archived_at: '2026-03-02T08:00:00Z' }), false, { unarchive: true, send: true }, null],
  ];

  it.each(table)('%s', (_, offerte, unsaved, expected, main) => {
    const actions = editorActions({ ...base, offerte, unsaved });
    for (const [id, want] of Object.entries(expected)) {
      const action = actions.find((a) => a.id === id);
      expect(action, id).toBeDefined();
      expect(action?.disabled ? action.disabledReason : true, id).toBe(want);
    }
    expect(actions.filter((a) => a.primary).map((a) => a.id)).toEqual(main ? [main] : []);
  });

  it('keeps its order and labels', () => {
    const actions = editorActions({ ...base, offerte: stored('geaccepteerd', { invoice_id: 'i1', archived_at: 'x' }) });
    expect(actions.map((a) => a.label)).toEqual([
      'PDF', 'Markeer als verzonden', 'Accepteren', 'Afwijzen', 'Factuur aangemaakt', 'Terugzetten uit archief', 'Verwijderen', 'Opslaan',
    ]);
    expect(actions.find((a) => a.id === 'save')?.align).toBe('right');
  });

  it('shows the running action as loading', () => {
    const actions = editorActions({ ...base, offerte: stored('geaccepteerd'), converting: true, exporting: true });
    expect(actions.find((a) => a.id === 'convert')).toMatchObject({ loading: true, loadingLabel: 'Omzetten...' });
    expect(actions.find((a) => a.id === 'pdf')).toMatchObject({ loading: true, loadingLabel: 'PDF maken…' });
  });
});

describe('conversion due-date presets', () => {
  it.each<[DuePreset, string, string]>([
    ['1week', '2026-01-28', '2026-02-04'],
    ['2weeks', '2026-12-20', '2027-01-03'],
    ['1month', '2026-01-15', '2026-02-15'],
    ['1month', '2026-01-31', '2026-02-28'],
    ['1month', '2028-01-31', '2028-02-29'],
    ['1month', '2026-03-31', '2026-04-30'],
    ['1month', '2026-12-31', '2027-01-31'],
    ['custom', '2026-01-31', '2026-05-05'],
  ])('%s from %s gives %s', (preset, today, expected) => {
    expect(presetDueDate(preset, today, '2026-05-05')).toBe(expected);
  });

  it('a month on from the 30th of January is the last of February, in every year', () => {
    expect(addOneMonth('2026-01-30')).toBe('2026-02-28');
    expect(addOneMonth('1900-01-31')).toBe('1900-02-28');
    expect(addOneMonth('2000-01-31')).toBe('2000-02-29');
    // Date.UTC would count February of the year 0 as that of 1900.
    expect(addOneMonth('0000-01-31')).toBe('0000-02-29');
    expect(addOneMonth('9999-12-31')).toBe('10000-01-31');
  });
});
