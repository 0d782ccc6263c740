import {
  isListPage,
  LIST_PAGES,
  PAGE_IDS,
  type FrameAction,
  type FrontRecords,
  type FrontScreen,
  type ListPage,
  type PageId,
} from '../lib/navigation';

export { isListPage, LIST_PAGES, PAGE_IDS };
export type { FrameAction, FrontRecords, FrontScreen, ListPage, PageId };

/** The page to draw for a page id; an unknown id shows the Dashboard. */
export function pageToShow(page: string): PageId {
  return (PAGE_IDS as readonly string[]).includes(page) ? (page as PageId) : 'dashboard';
}

/** When several are open, the first of this order fills the window. */
export const FRONT_ORDER: readonly FrontScreen[] = [
  'offerte_editor',
  'credit_note_editor',
  'invoice_editor',
  'invoice_customization',
  'expense_editor',
  'expense_categories',
  'business_editor',
  'contact_editor',
  'contact_detail',
  'business_detail',
];

export interface FrameState {
  page: string;
  front: Partial<FrontRecords>;
  /** How often each front screen was opened, so an open screen sees a second "new" too. */
  opens: Partial<Record<FrontScreen, number>>;
  refresh: Record<ListPage, number>;
  /** Grows whenever an invoice or credit note is stored, changes status or is deleted. */
  invoicesStored: number;
  /** The page that holds unsaved input, if any. */
  inputOn: string | null;
}

export const initialFrame: FrameState = {
  page: 'dashboard',
  front: {},
  opens: {},
  refresh: { businesses: 0, offertes: 0, invoices: 0, expenses: 0 },
  invoicesStored: 0,
  inputOn: null,
};

/** Which list reloads when a front screen saves or closes. */
const LIST_OF: Partial<Record<FrontScreen, { save?: ListPage; close?: ListPage }>> = {
  offerte_editor: { save: 'offertes', close: 'offertes' },
  credit_note_editor: { save: 'invoices', close: 'invoices' },
  invoice_editor: { save: 'invoices', close: 'invoices' },
  expense_editor: { save: 'expenses' },
  // The list under it stays mounted, and shows the category names as they are now.
  expense_categories: { close: 'expenses' },
  business_editor: { save: 'businesses' },
};

/** The editors whose saves store invoices and credit notes. */
const INVOICE_EDITORS: readonly FrontScreen[] = ['invoice_editor', 'credit_note_editor'];

function bump(state: FrameState, page: ListPage | undefined): FrameState {
  return page ? { ...state, refresh: { ...state.refresh, [page]: state.refresh[page] + 1 } } : state;
}

function without(state: FrameState, screen: FrontScreen): FrameState {
  const front = { ...state.front };
  delete front[screen];
  return { ...state, front };
}

/** Fresh copies make the detail screens behind an editor read their data again. */
function renewDetails(state: FrameState): FrameState {
  const { contact_detail, business_detail } = state.front;
  return {
    ...state,
    front: {
      ...state.front,
      ...(contact_detail && {
        contact_detail: { contact: { ...contact_detail.contact }, business: { ...contact_detail.business } },
      }),
      ...(business_detail && { business_detail: { ...business_detail } }),
    },
  };
}

/**
 * A page switch the user did not ask for (an editor opened from the menu, an
 * editor's save) leaves a page holding unsaved input beneath the front
 * screens, so closing them shows it again with the input.
 */
function follow(state: FrameState, page: string): FrameState {
  return state.inputOn === state.page ? state : { ...state, page };
}

export function frameReducer(state: FrameState, action: FrameAction): FrameState {
  switch (action.type) {
    case 'navigate':
      return { ...state, page: action.page };
    case 'follow':
      return follow(state, action.page);
    case 'page_input':
      if (action.held) return { ...state, inputOn: action.page };
      return state.inputOn === action.page ? { ...state, inputOn: null } : state;
    case 'open': {
      const next = {
        ...state,
        front: { ...state.front, [action.screen]: action.record },
        opens: { ...state.opens, [action.screen]: (state.opens[action.screen] ?? 0) + 1 },
      };
      return action.screen === 'offerte_editor' ? follow(next, 'offertes') : next;
    }
    case 'menu_new':
      // Only the screen in front may ask about its input: an editor that
      // another screen covers stays exactly as it is.
      if (state.front[action.screen] !== undefined && activeFront(state.front) !== action.screen) return state;
      return frameReducer(state, { type: 'open', screen: action.screen, record: null });
    case 'saved': {
      const bumped = bump(state, LIST_OF[action.screen]?.save);
      const refreshed = INVOICE_EDITORS.includes(action.screen) ? { ...bumped, invoicesStored: bumped.invoicesStored + 1 } : bumped;
      const closed = action.staysOpen ? refreshed : without(refreshed, action.screen);
      if (action.screen === 'business_editor') return follow(renewDetails(closed), 'businesses');
      if (action.screen === 'contact_editor') return renewDetails(closed);
      return refreshed;
    }
    case 'close':
      return bump(without(state, action.screen), LIST_OF[action.screen]?.close);
    case 'refresh':
      return bump(state, action.page);
    case 'invoices_stored':
      return { ...state, invoicesStored: state.invoicesStored + 1 };
  }
}

/**
 * Whether an action changes the screen shown: another screen in front,
 * another page, a list drawn anew, or the editor in front told to start anew
 * (it asks about its input first).
 */
export function changesShown(state: FrameState, action: FrameAction): boolean {
  const shown = activeFront(state.front);
  if (action.type === 'menu_new' && action.screen === shown) return true;
  const next = frameReducer(state, action);
  if (activeFront(next.front) !== shown) return true;
  if (shown !== null) return false;
  const page = pageToShow(next.page);
  return page !== pageToShow(state.page) || (isListPage(page) && next.refresh[page] !== state.refresh[page]);
}

/** The front screen that fills the window, if any. */
export function activeFront(front: Partial<FrontRecords>): FrontScreen | null {
  return FRONT_ORDER.find((s) => front[s] !== undefined) ?? null;
}

export type FrameMode = 'loading' | 'onboarding' | 'working';

/** The name reported as a screen view; none while loading. */
export function screenName(mode: FrameMode, state: FrameState): string | null {
  if (mode === 'loading') return null;
  if (mode === 'onboarding') return 'onboarding';
  return activeFront(state.front) ?? state.page;
}
