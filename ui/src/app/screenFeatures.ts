import * as dashboard from '../features/dashboard';
import type { FrontScreen, FrontScreens, PageId, Pages } from '../lib/navigation';

/** What a feature adds to the frame: the pages of the sidebar and the front screens it draws. */
export interface Feature {
  pages: Pages;
  fronts: FrontScreens;
}

/** A feature whose code comes as a chunk of its own, with the screens it draws named now. */
export interface LaterFeature {
  fetch: () => Promise<Feature>;
  pages: readonly PageId[];
  fronts: readonly FrontScreen[];
}

/** Names the screens of a feature that comes later, each one its module draws. */
function later<M extends Feature>(
  fetch: () => Promise<M>,
  names: { pages: readonly (keyof M['pages'] & PageId)[]; fronts: readonly (keyof M['fronts'] & FrontScreen)[] },
): LaterFeature {
  return { fetch, ...names };
}

/**
 * Every feature with screens, the only place `screens.ts` learns of them. The
 * page with the frame alone (`vite build --mode frame`) is built with this
 * list empty, so keep it this module's one export.
 *
 * The dashboard is the first screen of a normal start, so it comes with the
 * frame; every other feature comes when it is first shown, or in idle time
 * once the first page is drawn (`preloadScreens`).
 */
export const screenFeatures: readonly (Feature | LaterFeature)[] = [
  dashboard,
  later(() => import('../features/relations'), {
    pages: ['businesses'],
    fronts: ['business_editor', 'business_detail', 'contact_editor', 'contact_detail'],
  }),
  later(() => import('../features/quotes'), { pages: ['offertes'], fronts: ['offerte_editor'] }),
  later(() => import('../features/invoices'), { pages: ['invoices'], fronts: ['invoice_editor', 'credit_note_editor'] }),
  later(() => import('../features/expenses'), { pages: ['expenses'], fronts: ['expense_editor', 'expense_categories'] }),
  later(() => import('../features/vat'), { pages: ['vat'], fronts: [] }),
  later(() => import('../features/reports'), { pages: ['reports'], fronts: [] }),
  later(() => import('../features/settings'), { pages: ['settings'], fronts: [] }),
  later(() => import('../features/design'), { pages: [], fronts: ['invoice_customization'] }),
];
