import { useEffect, useRef } from 'react';
import { flushSync } from 'react-dom';
import { SITE_ORIGIN } from '../lib/appInfo';
import { reachable } from '../lib/keyboardFocus';
import { listen, openUrl } from '../lib/services';
import { nobodyFocused } from './keptFocus';
import { TOGGLE_THEME_EVENT } from './MenuThemeBridge';

export interface MenuActions {
  navigate: (page: string) => void;
  newInvoice: () => void;
  newOfferte: () => void;
  newExpense: () => void;
  newBusiness: () => void;
  refresh: () => void;
  newDatabase: () => void;
  openDatabase: () => void;
  checkUpdates: () => Promise<void>;
}

/** Focuses the search box of the screen shown, if it has one; covered screens are hidden and skipped. */
function focusSearch(): void {
  const input = [...document.querySelectorAll<HTMLElement>('[data-search-input]')].find((el) => !el.closest('[hidden]'));
  if (!input) return;
  input.focus();
  if (input instanceof HTMLInputElement || input instanceof HTMLTextAreaElement) input.select();
}

/**
 * A menu accelerator leaves the focus where it was, and a number field takes
 * what was typed only once it is left. A menu event that changes the screen
 * shown leaves the field first, and what leaving it stores is drawn at once,
 * so the event then acts on the screen as the user sees it (an editor asks
 * about a price still being typed). The action is drawn at once too; the
 * field then takes the focus back unless the change took it away (another
 * screen in front, another page): the editor that asks, or stays as it was,
 * keeps the keys there.
 */
export function actLeavingField(act: () => void): void {
  const focused = document.activeElement;
  const left = focused instanceof HTMLElement && focused !== document.body ? focused : null;
  if (left) flushSync(() => left.blur());
  flushSync(act);
  if (left && nobodyFocused() && reachable(left)) left.focus();
}

/**
 * One listener per native menu event, registered once. The handlers call
 * through a ref, so they always act on the frame as it is at that moment.
 */
export function useMenuEvents(actions: MenuActions): void {
  const ref = useRef(actions);
  ref.current = actions;
  const documentationBusy = useRef(false);

  useEffect(() => {
    const openDocumentation = async () => {
      if (documentationBusy.current) return;
      documentationBusy.current = true;
      try {
        await openUrl(`${SITE_ORIGIN}/start`);
      } catch (e) {
        console.error('[App] Failed to open documentation:', e);
      } finally {
        window.setTimeout(() => {
          documentationBusy.current = false;
        }, 500);
      }
    };

    const handlers: Record<string, (payload: unknown) => void> = {
      'menu:navigate': (payload) => {
        if (typeof payload === 'string' && payload !== '') ref.current.navigate(payload);
      },
      'menu:new_invoice': () => ref.current.newInvoice(),
      'menu:new_offerte': () => ref.current.newOfferte(),
      'menu:new_expense': () => ref.current.newExpense(),
      'menu:new_business': () => ref.current.newBusiness(),
      'menu:refresh': () => ref.current.refresh(),
      'menu:focus_search': () => window.setTimeout(focusSearch, 0),
      'menu:open_documentation': () => void openDocumentation(),
      'menu:toggle_theme': () => window.setTimeout(() => window.dispatchEvent(new Event(TOGGLE_THEME_EVENT)), 0),
      'menu:new_database': () => ref.current.newDatabase(),
      'menu:open_database': () => ref.current.openDatabase(),
      'menu:check_updates': () => void ref.current.checkUpdates(),
    };

    let active = true;
    const unlisteners: (() => void)[] = [];
    for (const [event, handle] of Object.entries(handlers)) {
      listen(event, (payload) => {
        console.log(`[App] Received ${event} event`);
        try {
          handle(payload);
        } catch (e) {
          console.error(`[App] Handling ${event} failed:`, e);
        }
      }).then(
        (unlisten) => {
          if (active) unlisteners.push(unlisten);
          else unlisten();
        },
        (e: unknown) => console.error(`[App] Failed to listen for ${event}:`, e),
      );
    }
    return () => {
      active = false;
      for (const unlisten of unlisteners) unlisten();
    };
  }, []);
}
