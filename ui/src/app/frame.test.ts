import { describe, expect, it } from 'vitest';
import type { Business, BusinessContact, Invoice } from '../lib/types';
import { activeFront, changesShown, frameReducer, initialFrame, pageToShow, screenName, type FrameAction, type FrameState } from './frame';

const run = (...actions: FrameAction[]): FrameState => actions.reduce(frameReducer, initialFrame);
const invoice = { id: 'i1' } as Invoice;
const business = { id: 'b1', name: 'Vrylo' } as Business;
const contact = { id: 'c1', business_id: 'b1' } as BusinessContact;

describe('page frame state', () => {
  it('keeps an open editor in front when the menu navigates', () => {
    const state = run(
      { type: 'open', screen: 'invoice_editor', record: invoice },
      { type: 'navigate', page: 'settings' },
    );
    expect(screenName('working', state)).toBe('invoice_editor');
    const closed = frameReducer(state, { type: 'close', screen: 'invoice_editor' });
    expect(screenName('working', closed)).toBe('settings');
    expect(closed.refresh.invoices).toBe(1);
  });

  it('shows the first open front screen of the fixed order', () => {
    const state = run(
      { type: 'open', screen: 'business_detail', record: business },
      { type: 'open', screen: 'contact_editor', record: { contact: null, businessId: 'b1' } },
      { type: 'open', screen: 'expense_editor', record: null },
    );
    expect(activeFront(state.front)).toBe('expense_editor');
    expect(activeFront(frameReducer(state, { type: 'close', screen: 'expense_editor' }).front)).toBe('contact_editor');
  });

  it('counts every opening of a screen, also a second one with the same record', () => {
    const state = run(
      { type: 'open', screen: 'invoice_editor', record: null },
      { type: 'open', screen: 'invoice_editor', record: null },
      { type: 'open', screen: 'expense_editor', record: null },
    );
    expect(state.opens).toEqual({ invoice_editor: 2, expense_editor: 1 });
    expect(frameReducer(state, { type: 'close', screen: 'invoice_editor' }).opens.invoice_editor).toBe(2);
  });

  it('opening a quote also selects the quotes page', () => {
    expect(run({ type: 'open', screen: 'offerte_editor', record: null }).page).toBe('offertes');
  });

  it.each([
    ['offerte_editor', 'saved', 'offertes'],
    ['offerte_editor', 'close', 'offertes'],
    ['credit_note_editor', 'close', 'invoices'],
    ['invoice_editor', 'saved', 'invoices'],
    ['expense_editor', 'saved', 'expenses'],
    ['expense_editor', 'close', null],
    ['expense_categories', 'close', 'expenses'],
    ['business_editor', 'saved', 'businesses'],
    ['business_editor', 'close', null],
    ['business_detail', 'close', null],
  ] as const)('%s %s refreshes %s', (screen, type, list) => {
    const state = frameReducer(initialFrame, { type, screen });
    const grown = Object.entries(state.refresh).filter(([, n]) => n > 0).map(([page]) => page);
    expect(grown).toEqual(list ? [list] : []);
  });

  it('a saved relation closes its editor and shows the relations page', () => {
    const state = run({ type: 'open', screen: 'business_editor', record: null }, { type: 'saved', screen: 'business_editor' });
    expect(state.front).toEqual({});
    expect(state.page).toBe('businesses');
  });

  it('a relation saved from its detail hands the detail a fresh copy, so it reads the saved values', () => {
    const before = run(
      { type: 'open', screen: 'business_detail', record: business },
      { type: 'open', screen: 'business_editor', record: business },
    );
    const after = frameReducer(before, { type: 'saved', screen: 'business_editor' });
    expect(after.front.business_editor).toBeUndefined();
    expect(after.front.business_detail).toEqual(business);
    expect(after.front.business_detail).not.toBe(business);
  });

  it('a saved contact closes its editor and hands the detail screens fresh copies', () => {
    const before = run(
      { type: 'open', screen: 'business_detail', record: business },
      { type: 'open', screen: 'contact_detail', record: { contact, business } },
      { type: 'open', screen: 'contact_editor', record: { contact, businessId: 'b1' } },
    );
    const after = frameReducer(before, { type: 'saved', screen: 'contact_editor' });
    expect(after.front.contact_editor).toBeUndefined();
    expect(after.front.business_detail).toEqual(business);
    expect(after.front.business_detail).not.toBe(before.front.business_detail);
    expect(after.front.contact_detail?.contact).not.toBe(contact);
  });

  it.each(['business_editor', 'contact_editor'] as const)('a %s kept open by what was typed during its save stays in front, the details renewed', (screen) => {
    const before = run(
      { type: 'open', screen: 'business_detail', record: business },
      screen === 'business_editor'
        ? { type: 'open', screen, record: business }
        : { type: 'open', screen, record: { contact, businessId: 'b1' } },
    );
    const after = frameReducer(before, { type: 'saved', screen, staysOpen: true });
    expect(activeFront(after.front)).toBe(screen);
    expect(after.front[screen]).toBe(before.front[screen]);
    expect(after.front.business_detail).not.toBe(before.front.business_detail);
    if (screen === 'business_editor') expect(after.refresh.businesses).toBe(1);
  });

  describe('a page switch the user did not ask for', () => {
    const onSettings = (held: boolean) =>
      run({ type: 'navigate', page: 'settings' }, { type: 'page_input', page: 'settings', held });
    it.each([
      ['a quote opened', { type: 'open', screen: 'offerte_editor', record: null }, 'offertes'],
      ['a relation saved', { type: 'saved', screen: 'business_editor' }, 'businesses'],
      ['an invoice following a front screen', { type: 'follow', page: 'invoices' }, 'invoices'],
    ] as [string, FrameAction, string][])('%s: keeps settings holding input beneath, else switches', (_, action, page) => {
      expect(frameReducer(onSettings(true), action).page).toBe('settings');
      expect(frameReducer(onSettings(false), action).page).toBe(page);
    });

    it('is unlike one the user asks for, which leaves the input behind', () => {
      expect(frameReducer(onSettings(true), { type: 'navigate', page: 'invoices' }).page).toBe('invoices');
    });

    it('follows once the input is saved, or held by a page no longer shown', () => {
      const saved = frameReducer(onSettings(true), { type: 'page_input', page: 'settings', held: false });
      expect(frameReducer(saved, { type: 'follow', page: 'invoices' }).page).toBe('invoices');
      const left = run({ type: 'page_input', page: 'settings', held: true }, { type: 'navigate', page: 'dashboard' });
      expect(frameReducer(left, { type: 'follow', page: 'invoices' }).page).toBe('invoices');
    });
  });

  it("the menu's new record opens an editor that is closed or in front, and leaves a covered one as it is", () => {
    const opened = run({ type: 'menu_new', screen: 'business_editor' });
    expect(opened.front).toEqual({ business_editor: null });
    const again = frameReducer(run({ type: 'open', screen: 'invoice_editor', record: invoice }), { type: 'menu_new', screen: 'invoice_editor' });
    expect(again.front.invoice_editor).toBeNull();
    expect(again.opens.invoice_editor).toBe(2);
    const covered = run(
      { type: 'open', screen: 'invoice_editor', record: invoice },
      { type: 'menu_new', screen: 'offerte_editor' },
      { type: 'navigate', page: 'settings' },
    );
    expect(frameReducer(covered, { type: 'menu_new', screen: 'invoice_editor' })).toBe(covered);
  });

  it('counts every invoice or credit note stored, by an editor or elsewhere', () => {
    const state = run(
      { type: 'saved', screen: 'invoice_editor' },
      { type: 'saved', screen: 'credit_note_editor' },
      { type: 'invoices_stored' },
      { type: 'saved', screen: 'offerte_editor' },
      { type: 'close', screen: 'invoice_editor' },
    );
    expect(state.invoicesStored).toBe(3);
  });

  it('names the screen for telemetry', () => {
    expect(screenName('loading', initialFrame)).toBeNull();
    expect(screenName('onboarding', run({ type: 'open', screen: 'invoice_editor', record: null }))).toBe('onboarding');
    expect(screenName('working', initialFrame)).toBe('dashboard');
  });

  it('draws the Dashboard for an unknown page id', () => {
    expect(pageToShow('vat')).toBe('vat');
    expect(pageToShow('nowhere')).toBe('dashboard');
  });
});

describe('what a menu event changes', () => {
  const onInvoices = run({ type: 'navigate', page: 'invoices' });
  const editorOverList = run({ type: 'navigate', page: 'invoices' }, { type: 'open', screen: 'invoice_editor', record: invoice });
  const editorOverEditor = run({ type: 'open', screen: 'expense_editor', record: null }, { type: 'open', screen: 'business_editor', record: null });

  it.each([
    ['another page', onInvoices, { type: 'navigate', page: 'settings' }, true],
    ['the page shown', onInvoices, { type: 'navigate', page: 'invoices' }, false],
    ['a page beneath an editor', editorOverList, { type: 'navigate', page: 'settings' }, false],
    ['a list drawn anew', onInvoices, { type: 'refresh', page: 'invoices' }, true],
    ['the list beneath an editor drawn anew', editorOverList, { type: 'refresh', page: 'invoices' }, false],
    ['a new editor over the list', onInvoices, { type: 'menu_new', screen: 'invoice_editor' }, true],
    ['the editor in front started anew', editorOverList, { type: 'menu_new', screen: 'invoice_editor' }, true],
    ['an editor another one covers', editorOverEditor, { type: 'menu_new', screen: 'business_editor' }, false],
  ] as const)('%s', (_, state, action, changes) => {
    expect(changesShown(state, action)).toBe(changes);
  });
});
