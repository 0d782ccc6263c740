// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { updateOfferte } from '../../lib/commands';
import { ToastContext } from '../../lib/toast';
import type { Business, Offerte } from '../../lib/types';
import { testCompany } from '../../test/company';
import { installBridge, listed } from '../../test/fakeBridge';
import { byLabel, byText, click, passThrough, render, settle, typeText, unmountAll } from '../../test/render';
import { OfferteEditor } from './OfferteEditor';

// The mounted editor: what it offers after a failed load, and when "Terug" asks first.

const concept = {
  id: 'q1', company_id: testCompany.id, business_id: 'b1', contact_id: null, offerte_number: 'OFF-2026-0001',
  offerte_date: '2026-03-01', valid_until: '2026-03-31', status: 'concept', effective_status: 'concept', subject: 'Website',
  intro_text: null, outro_text: null, subtotal: 10000, vat_total: 2100, total: 12100, invoice_id: null, notes: null,
  archived_at: null, created_at: '', updated_at: '',
} as Offerte;
const customer = { id: 'b1', name: 'Van Dijk', is_customer: true } as Business;

function answers(extra: Record<string, unknown> = {}) {
  return installBridge({
    get_businesses: [customer],
    get_company: testCompany,
    get_offerte_defaults: { intro_text: 'Onze eigen inleiding', outro_text: null },
    get_offerte_lines: [],
    dialog_ask: false,
    ...extra,
  });
}

async function open(quote: Offerte | null) {
  const dispatch = vi.fn();
  const record = quote && (await listed(quote));
  await render(
    <ToastContext.Provider value={() => {}}>
      <OfferteEditor record={record} opened={1} dispatch={dispatch} />
    </ToastContext.Provider>,
  );
  return dispatch;
}

async function typeSubject(text: string) {
  const el = document.getElementById('offerte-subject') as HTMLInputElement;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(el, text);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(unmountAll);

describe('a failed load', () => {
  it.each([
    ['the company of a new quote', null, 'get_company', 'Kon bedrijfsgegevens niet laden. Herstart de app.'],
    ['the default texts of a new quote', null, 'get_offerte_defaults', 'Kon bedrijfsgegevens niet laden. Herstart de app.'],
    ['the lines of a stored quote', concept, 'get_offerte_lines', 'Laden mislukt. Probeer opnieuw.'],
  ])('of %s shows the failure and Terug, and nothing that writes', async (_what, record, command, text) => {
    answers({ [command]: () => Promise.reject('invalid line row') });
    const dispatch = await open(record);
    expect(byText('div', text)).not.toBeNull();
    expect([...document.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Terug']);
    await click(byText('button', 'Terug'));
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: 'offerte_editor' });
  });
});

describe('opened on a quote listed before a write went out', () => {
  it('shows "Laden..." and nothing to type in until it has read the quote as stored, then that quote', async () => {
    let answer = () => {};
    const bridge = answers({
      get_offerte: () => new Promise((resolve) => (answer = () => resolve({ ...concept, subject: 'Website en logo' }))),
      update_offerte: null,
    });
    const listedQuote = await listed(concept);
    await updateOfferte({ offerte: { ...concept, subject: 'Website en logo' }, lines: [] });
    await render(
      <ToastContext.Provider value={() => {}}>
        <OfferteEditor record={listedQuote} opened={1} dispatch={vi.fn()} />
      </ToastContext.Provider>,
    );
    expect(document.querySelector('[aria-busy="true"]')?.textContent).toBe('Laden...');
    expect(document.querySelector('input')).toBeNull();
    await act(async () => answer());
    await settle();
    expect(bridge.calls.find((c) => c.name === 'get_offerte')?.args).toEqual({ offerteId: 'q1' });
    expect((document.getElementById('offerte-subject') as HTMLInputElement).value).toBe('Website en logo');
  });
});

describe('"Terug" on a new quote', () => {
  it.each([
    ['asks once anything was typed, though nothing could be saved yet', 'Nieuwe website', true],
    ['leaves at once when nothing was typed (the stored default texts are no typing)', null, false],
  ])('%s', async (_what, subject, asks) => {
    const bridge = answers();
    const dispatch = await open(null);
    if (subject !== null) await typeSubject(subject);
    await click(byText('button', 'Terug'));
    expect(bridge.names().includes('dialog_ask')).toBe(asks);
    // The question answered "no" keeps the editor open with what was typed.
    expect(dispatch.mock.calls.length === 0).toBe(asks);
    if (subject !== null) expect((document.getElementById('offerte-subject') as HTMLInputElement).value).toBe(subject);
  });
});

describe('the date fields', () => {
  const field = (id: string) => document.getElementById(id) as HTMLInputElement;

  it.each([
    ['offerte-date', '', 'Vul een datum in bij Offertedatum.'],
    ['offerte-valid-until', '31-12-1899', 'Geldig tot moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['offerte-date', '31-04-2027', 'De datum 31-04-2027 bij Offertedatum bestaat niet.'],
  ])('refuse %s given %j before any command of a save runs', async (id, typed, refusal) => {
    const bridge = answers();
    await open(concept);
    await passThrough(field(id), typed);
    await click(byText('button', 'Opslaan'));
    expect(document.body.textContent).toContain(refusal);
    expect(bridge.names()).not.toContain('update_offerte');
  });

  it('read a two-digit year as 20yy once left', async () => {
    answers();
    await open(concept);
    await passThrough(field('offerte-valid-until'), '300426');
    expect(field('offerte-valid-until').value).toBe('30-04-2026');
  });

  it('of the conversion dialog refuse a due date before 1900 there, and convert a two-digit year as 20yy', async () => {
    const accepted = { ...concept, status: 'geaccepteerd', effective_status: 'geaccepteerd' } as Offerte;
    const bridge = answers({ get_offerte_lines: [], convert_offerte_to_invoice: { id: 'inv-1' } });
    await open(accepted);
    await click(byText('button', 'Naar factuur'));
    const term = byLabel('Termijn') as HTMLSelectElement;
    await act(async () => {
      term.value = 'custom';
      term.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await passThrough(field('conversion-due-date'), '31-12-1899');
    await click(byText('button', 'Omzetten naar factuur'));
    expect(byText('div', 'Vervaldatum moet tussen 01-01-1900 en 31-12-9999 liggen.')).not.toBeNull();
    expect(bridge.names()).not.toContain('convert_offerte_to_invoice');

    await passThrough(field('conversion-due-date'), '15-12-26');
    expect(field('conversion-due-date').value).toBe('15-12-2026');
    await click(byText('button', 'Omzetten naar factuur'));
    expect(bridge.calls.filter((c) => c.name === 'convert_offerte_to_invoice').map((c) => c.args)).toEqual([
      { offerteId: 'q1', dueDate: '2026-12-15' },
    ]);
  });
});

describe('the conversion dialog', () => {
  const accepted = { ...concept, status: 'geaccepteerd', effective_status: 'geaccepteerd' } as Offerte;
  const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
  const actionNamed = (label: string) => document.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
  const focusedName = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent?.trim();
  const key = (key: string) =>
    act(async () => {
      (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key, code: key, bubbles: true, cancelable: true }));
    });
  // As the web view sends it: X turns Shift+Tab into ISO_Left_Tab, whose key it cannot name.
  const shiftTab = () =>
    act(async () => {
      const init = { key: 'Unidentified', code: 'Tab', shiftKey: true, bubbles: true, cancelable: true };
      document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', init));
    });
  const pressBackdrop = (detail: number) =>
    act(async () => {
      document.querySelector('[data-testid="modal-backdrop"]')!.dispatchEvent(new MouseEvent('click', { bubbles: true, detail }));
    });

  /** The dialog opened from a focused "Naar factuur". */
  async function openDialog() {
    answers();
    await open(accepted);
    await act(async () => actionNamed('Naar factuur').focus());
    await click(actionNamed('Naar factuur'));
    expect(document.activeElement).toBe(dialog());
  }

  it('keeps Tab and Shift+Tab going round inside it', async () => {
    await openDialog();
    await shiftTab();
    expect(focusedName()).toBe('Omzetten naar factuur');
    await key('Tab');
    expect(focusedName()).toBe('Sluiten');
    await shiftTab();
    expect(focusedName()).toBe('Omzetten naar factuur');
  });

  it('leaves the screen under its backdrop inert while it is open, and live again once closed', async () => {
    await openDialog();
    expect(actionNamed('Archiveren').closest('[inert]')).not.toBeNull();
    expect(dialog()!.closest('[inert]')).toBeNull();
    await key('Escape');
    expect(document.querySelector('[inert]')).toBeNull();
  });

  it('stays open, with the focus in it, for the second press of a double click on its backdrop', async () => {
    await openDialog();
    await pressBackdrop(2);
    expect(document.activeElement).toBe(dialog());
  });

  it.each([
    ['Escape', () => key('Escape')],
    ['the cross', () => click(actionNamed('Sluiten'))],
    ['"Annuleren"', () => click(byText('button', 'Annuleren'))],
    ['a click on the backdrop', () => pressBackdrop(1)],
  ])('%s closes it with the focus back on "Naar factuur"', async (_way, close) => {
    await openDialog();
    await close();
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(actionNamed('Naar factuur'));
  });
});

describe('a save answered after more was typed', () => {
  it('keeps a new quote open on the quote made, with the typing unsaved; the next save updates that quote and closes', async () => {
    let answer: (o: Offerte) => void = () => {};
    const bridge = answers({
      create_offerte_with_lines: () => new Promise<Offerte>((resolve) => (answer = resolve)),
      update_offerte: null,
    });
    const dispatch = await open(null);
    const relation = document.getElementById('offerte-business') as HTMLSelectElement;
    await act(async () => {
      relation.value = 'b1';
      relation.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Ontwerp');
    await passThrough(byLabel('Prijs regel 1') as HTMLInputElement, '100');
    await click(byText('button', 'Opslaan'));
    expect(bridge.names()).toContain('create_offerte_with_lines');

    await typeSubject('Nieuwe website');
    await act(async () => answer({ ...concept, id: 'q9', offerte_number: 'OFF-2026-0009', subject: null }));
    await settle();
    expect(dispatch.mock.calls).toEqual([[{ type: 'saved', screen: 'offerte_editor' }]]);
    expect(byText('h1', 'OFF-2026-0009')).not.toBeNull();
    expect((document.getElementById('offerte-subject') as HTMLInputElement).value).toBe('Nieuwe website');
    const save = byText('button', 'Opslaan') as HTMLButtonElement;
    expect(save.disabled).toBe(false);

    await click(save);
    expect(bridge.names().filter((n) => n === 'create_offerte_with_lines' || n === 'update_offerte')).toEqual([
      'create_offerte_with_lines',
      'update_offerte',
    ]);
    const sent = bridge.calls.find((c) => c.name === 'update_offerte')!.args.request as { offerte: Offerte; lines: { description: string }[] };
    expect(sent.offerte).toMatchObject({ id: 'q9', subject: 'Nieuwe website' });
    expect(sent.lines.map((l) => l.description)).toEqual(['Ontwerp']);
    expect(dispatch.mock.calls.at(-1)).toEqual([{ type: 'close', screen: 'offerte_editor' }]);
  });
});

describe('a save of a new quote answered after the menu opened another new one', () => {
  it('closes nothing: the fresh form stays with what is typed in it, and its save makes a second quote', async () => {
    let answer = () => {};
    let made = 0;
    const bridge = answers({
      dialog_ask: true,
      create_offerte_with_lines: () =>
        new Promise<Offerte>((resolve) => (answer = () => resolve({ ...concept, id: `q${++made}`, offerte_number: `OFF-2026-000${made}` }))),
    });
    const dispatch = vi.fn();
    let openNew = () => {};
    function Frame() {
      const [opened, setOpened] = useState(1);
      openNew = () => setOpened((n) => n + 1);
      return (
        <ToastContext.Provider value={() => {}}>
          <OfferteEditor record={null} opened={opened} dispatch={dispatch} />
        </ToastContext.Provider>
      );
    }
    await render(<Frame />);
    const fill = async (description: string) => {
      const relation = document.getElementById('offerte-business') as HTMLSelectElement;
      await act(async () => {
        relation.value = 'b1';
        relation.dispatchEvent(new Event('change', { bubbles: true }));
      });
      await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, description);
      await passThrough(byLabel('Prijs regel 1') as HTMLInputElement, '100');
    };
    await fill('Ontwerp');
    await click(byText('button', 'Opslaan'));

    await act(async () => openNew());
    await settle();
    await typeSubject('Tweede offerte');
    await act(async () => answer());
    await settle();
    expect(dispatch.mock.calls).toEqual([[{ type: 'saved', screen: 'offerte_editor' }]]);
    expect(byText('h1', 'Nieuwe offerte')).not.toBeNull();
    expect((document.getElementById('offerte-subject') as HTMLInputElement).value).toBe('Tweede offerte');

    await fill('Onderhoud');
    await click(byText('button', 'Opslaan'));
    await act(async () => answer());
    await settle();
    expect(bridge.names().filter((n) => n === 'create_offerte_with_lines' || n === 'update_offerte')).toEqual([
      'create_offerte_with_lines',
      'create_offerte_with_lines',
    ]);
    expect(dispatch.mock.calls.at(-1)).toEqual([{ type: 'close', screen: 'offerte_editor' }]);
  });
});

describe('an action answered after the menu opened a new quote', () => {
  const archived = { ...concept, archived_at: '2026-03-02T10:00:00Z' } as Offerte;
  const accepted = { ...concept, status: 'geaccepteerd', effective_status: 'geaccepteerd' } as Offerte;
  const convert = async () => {
    await click(byText('button', 'Naar factuur'));
    await click(byText('button', 'Omzetten naar factuur'));
  };
  const press = (label: string) => () => click(byText('button', label));

  /** The editor on `record`, the action pressed and waiting, the menu's new quote, a subject typed; then the answer. */
  async function pressedThenNew(record: Offerte, command: string, run: () => Promise<void>, reply: () => Promise<unknown>) {
    let answer = () => {};
    const bridge = answers({ dialog_ask: true, [command]: () => new Promise((resolve) => (answer = () => resolve(reply()))) });
    const dispatch = vi.fn();
    const toast = vi.fn();
    const listedRecord = await listed(record);
    let openNew = () => {};
    function Frame() {
      const [opening, setOpening] = useState({ record: listedRecord as Offerte | null, opened: 1 });
      openNew = () => setOpening((o) => ({ record: null, opened: o.opened + 1 }));
      return (
        <ToastContext.Provider value={toast}>
          <OfferteEditor record={opening.record} opened={opening.opened} dispatch={dispatch} />
        </ToastContext.Provider>
      );
    }
    await render(<Frame />);
    await run();
    expect(bridge.names()).toContain(command);
    await act(async () => openNew());
    await settle();
    await typeSubject('Tweede offerte');
    await act(async () => answer());
    await settle();
    expect(byText('h1', 'Nieuwe offerte')).not.toBeNull();
    expect((document.getElementById('offerte-subject') as HTMLInputElement).value).toBe('Tweede offerte');
    return { dispatch, toast };
  }

  it.each([
    ['Archiveren', concept, 'archive_offerte', press('Archiveren')],
    ['Terugzetten uit archief', archived, 'unarchive_offerte', press('Terugzetten uit archief')],
    ['Verwijderen', concept, 'delete_offerte', press('Verwijderen')],
    ['Markeer als verzonden', concept, 'update_offerte_status', press('Markeer als verzonden')],
    ['Naar factuur', accepted, 'convert_offerte_to_invoice', convert],
  ])('"%s" closes nothing and opens nothing; the list is read again', async (_label, record, command, run) => {
    const { dispatch } = await pressedThenNew(record, command, run, async () => ({ id: 'inv-1' }));
    expect(dispatch.mock.calls).toEqual([[{ type: 'saved', screen: 'offerte_editor' }]]);
  });

  it('that failed says so in a toast, and leaves the new form as it is', async () => {
    const { dispatch, toast } = await pressedThenNew(concept, 'archive_offerte', press('Archiveren'), () =>
      Promise.reject('database is locked'),
    );
    expect(dispatch).not.toHaveBeenCalled();
    expect(toast).toHaveBeenCalledWith({ message: 'database is locked', variant: 'error' });
    expect(document.body.textContent).not.toContain('database is locked');
  });
});
