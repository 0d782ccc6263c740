import type { ComponentType, Dispatch } from 'react';
import type { Business, BusinessContact, CreditNote, Expense, Invoice, InvoiceLine, Offerte } from './types';

export const PAGE_IDS = ['dashboard', 'businesses', 'offertes', 'invoices', 'expenses', 'vat', 'reports', 'settings'] as const;
export type PageId = (typeof PAGE_IDS)[number];

export const LIST_PAGES = ['businesses', 'offertes', 'invoices', 'expenses'] as const;
export type ListPage = (typeof LIST_PAGES)[number];

export function isListPage(page: string): page is ListPage {
  return (LIST_PAGES as readonly string[]).includes(page);
}

/** What each front screen was opened with; null means a new record. */
export interface FrontRecords {
  offerte_editor: Offerte | null;
  credit_note_editor: { creditNote: CreditNote } | { invoice: Invoice; lines: InvoiceLine[] };
  invoice_editor: Invoice | null;
  invoice_customization: null;
  expense_editor: Expense | null;
  expense_categories: null;
  business_editor: Business | null;
  contact_editor: { contact: BusinessContact | null; businessId: string };
  contact_detail: { contact: BusinessContact; business: Business };
  business_detail: Business;
}
export type FrontScreen = keyof FrontRecords;

/** The editors the menu opens for a new record. */
export type MenuNewScreen = 'invoice_editor' | 'offerte_editor' | 'expense_editor' | 'business_editor';

export type FrameAction =
  | { type: 'navigate'; page: string }
  /** A page switch that follows a front screen's work, not asked for by the user. */
  | { type: 'follow'; page: string }
  /** Whether a page holds input the user typed and has not saved. */
  | { type: 'page_input'; page: PageId; held: boolean }
  | { [K in FrontScreen]: { type: 'open'; screen: K; record: FrontRecords[K] } }[FrontScreen]
  | { type: 'menu_new'; screen: MenuNewScreen }
  /** `staysOpen`: an editor that closes once saved stays, to keep what was typed while the save ran, or the opening it shows by then. */
  | { type: 'saved'; screen: FrontScreen; staysOpen?: boolean }
  /** An invoice or credit note was stored, changed status or was deleted outside an editor. */
  | { type: 'invoices_stored' }
  | { type: 'close'; screen: FrontScreen }
  | { type: 'refresh'; page: ListPage };

/** What every page of the sidebar is drawn with. */
export interface PageProps {
  dispatch: Dispatch<FrameAction>;
}

/**
 * What a front screen is drawn with: the record it was opened with. Opening
 * the same screen again hands it the new record without remounting it, so an
 * editor holding unsaved input can ask before it lets that input go.
 */
export interface FrontProps<K extends FrontScreen> {
  record: FrontRecords[K];
  /** Grows each time the frame opens this screen, also when the record is the same (a second "new"). */
  opened?: number;
  dispatch: Dispatch<FrameAction>;
}

/** The pages a feature draws, by page id. */
export type Pages = Partial<Record<PageId, ComponentType<PageProps>>>;

/** The front screens a feature draws, by screen name. */
export type FrontScreens = { [K in FrontScreen]?: ComponentType<FrontProps<K>> };
