// @vitest-environment jsdom
import { act, useReducer } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Offerte } from '../lib/types';
import { installBridge } from '../test/fakeBridge';
import { testCompany } from '../test/company';
import { byTestId, byText, click, render, settle, unmountAll } from '../test/render';
import { frameReducer, initialFrame, type PageId } from './frame';
import { installKeyGuards } from './keyGuards';
import { ThemeProvider } from './ThemeProvider';
import { ToastProvider } from './ToastProvider';
import { Workspace } from './Workspace';

// A keyboard user's keys go to the screen in front: the one covered by it
// takes none, and gets the focus back where it was when it shows again.

const offerte = {
  id: 'o1', company_id: testCompany.id, business_id: 'b1', offerte_number: 'OFF-2026-001', subject: 'Huisstijl',
  offerte_date: '2026-03-01', valid_until: '2099-12-31', status: 'concept', effective_status: 'concept', subtotal: 1000,
  vat_total: 210, total: 1210, invoice_id: null, notes: null, archived_at: null, created_at: '2026-03-01T10:00:00Z',
} as Offerte;

function answers() {
  // A copy is dated today: it comes first in the list.
  const made: Offerte[] = [];
  const bridge = installBridge({
    get_company: testCompany,
    get_businesses: [],
    get_offertes: () => [offerte, ...made],
    get_offerte_defaults: { intro_text: null, outro_text: null },
    duplicate_offerte: () => {
      made.push({ ...offerte, id: `copy-${made.length + 1}`, offerte_number: `OFF-2026-00${made.length + 2}`, offerte_date: '2026-04-01' });
      return made.at(-1);
    },
  });
  return { bridge, copies: () => bridge.names().filter((n) => n === 'duplicate_offerte').length };
}

function Frame({ page }: { page: PageId }) {
  const [frame, dispatch] = useReducer(frameReducer, { ...initialFrame, page });
  return (
    <ThemeProvider>
      <ToastProvider>
        <Workspace frame={frame} dispatch={dispatch} />
      </ToastProvider>
    </ThemeProvider>
  );
}

/** Enter on the focused element as the browser handles it: a button it reaches is pressed. */
function enter(repeat = false): void {
  const target = document.activeElement ?? document.body;
  const down = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, repeat });
  target.dispatchEvent(down);
  if (!down.defaultPrevented && target instanceof HTMLButtonElement) {
    target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail: 0 }));
  }
}

const inShownScreen = (el: Element | null) => el !== null && el !== document.body && el.closest('[hidden]') === null;
const duplicateButton = () => document.querySelector<HTMLButtonElement>('[data-testid="page-offertes"] button[aria-label="Dupliceren"]')!;

let uninstall = () => {};
beforeAll(async () => {
  uninstall = installKeyGuards();
  // The features' chunks are there before the first screen, as in App.test.
  await Promise.all(Object.values(import.meta.glob('../features/*/index.ts')).map((load) => load()));
});
afterAll(() => uninstall());
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

describe('the keyboard and the screen in front', () => {
  it('a held Enter on "Dupliceren" makes one copy, and the copy\'s editor takes the focus', async () => {
    const { copies } = answers();
    await render(<Frame page="offertes" />);
    await act(async () => duplicateButton().focus());
    await act(async () => enter());
    await settle();
    for (let i = 0; i < 3; i++) {
      await act(async () => enter(true));
      await settle();
    }
    expect(copies()).toBe(1);
    expect(byTestId('front-offerte_editor')).not.toBeNull();
    expect(inShownScreen(document.activeElement)).toBe(true);
    expect(byTestId('front-offerte_editor')!.closest('[tabindex="-1"]')!.contains(document.activeElement)).toBe(true);
  });

  it('an Enter of its own that comes after the copy is made, before its editor is drawn, makes no second copy', async () => {
    const { copies } = answers();
    await render(<Frame page="offertes" />);
    await act(async () => duplicateButton().focus());
    // Nothing is drawn until this act ends: the second Enter comes when the
    // action is over and its guard free, with the list still shown.
    await act(async () => {
      enter();
      for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
      expect(copies()).toBe(1);
      expect(byTestId('front-offerte_editor')).toBeNull();
      enter();
      for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
    });
    await settle();
    expect(copies()).toBe(1);
    expect(byTestId('front-offerte_editor')).not.toBeNull();
  });

  it('a page shows again with the focus where it was, and a later Enter of its own acts again', async () => {
    const bridge = installBridge({ get_businesses: [], get_company: testCompany });
    await render(<Frame page="businesses" />);
    const add = byText('button', 'Nieuwe Relatie')!;
    await act(async () => add.focus());
    await act(async () => enter());
    await settle();
    expect(byTestId('page-businesses')!.closest('[hidden]')).not.toBeNull();
    expect(inShownScreen(document.activeElement)).toBe(true);

    await click(byText('button', 'Annuleren'));
    expect(byTestId('page-businesses')!.closest('[hidden]')).toBeNull();
    expect(document.activeElement).toBe(add);
    await act(async () => enter());
    await settle();
    expect(byText('button', 'Annuleren')).not.toBeNull();
    expect(bridge.names()).not.toContain('dialog_ask');
  });

  it("a frame first drawn on another page than it starts on, a page key's from before, has the focus in that page's first field", async () => {
    installBridge({ get_businesses: [], get_company: testCompany });
    await render(<Frame page="businesses" />);
    expect(document.activeElement).toBe(byTestId('page-businesses')!.querySelector('input'));
  });

  it("a list drawn anew while covered shows again with the focus on the row of the record it was in", async () => {
    answers();
    await render(<Frame page="offertes" />);
    await act(async () => duplicateButton().focus());
    await act(async () => enter());
    await settle();
    await click(byText('button', 'Terug'));
    // Closing the editor reloads the list: its old row is gone, and the copy now comes first.
    expect(byTestId('page-offertes')!.closest('[hidden]')).toBeNull();
    const rows = [...document.querySelectorAll('[data-testid="page-offertes"] tbody tr')];
    expect(rows.map((r) => r.getAttribute('data-opens-record'))).toEqual(['copy-1', 'o1']);
    expect(document.activeElement).toBe(rows[1]);
  });
});
