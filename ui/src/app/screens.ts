import { createElement, lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import * as dashboard from '../features/dashboard';
import type { FrontScreen, FrontScreens, PageId, Pages } from '../lib/navigation';
import { LoadingPage, LoadingScreen } from './Loading';

interface Feature {
  pages: Pages;
  fronts: FrontScreens;
}

/**
 * A screen whose code arrives later: "Laden..." until it is there. A load that
 * fails throws while drawing, so the frame's error boundary shows it.
 */
export function lazyScreen<P extends object>(
  load: () => Promise<ComponentType<P> | undefined>,
  screen: string,
  fallback: ReactNode,
): ComponentType<P> {
  const Loaded = lazy(async () => {
    const Screen = await load();
    if (!Screen) throw new Error(`The loaded feature draws no screen "${screen}"`);
    return { default: Screen };
  });
  return function LazyScreen(props: P) {
    return createElement(Suspense, { fallback }, createElement(Loaded, props));
  };
}

/**
 * A feature loaded as a chunk of its own when the first of its screens is
 * shown. Its screens are named here, so the frame knows them before then.
 */
function onFirstShow<M extends Feature>(
  load: () => Promise<M>,
  names: { pages: readonly (keyof M['pages'] & PageId)[]; fronts: readonly (keyof M['fronts'] & FrontScreen)[] },
): Feature {
  const screens = (kind: 'pages' | 'fronts', ids: readonly string[], fallback: ReactNode) =>
    Object.fromEntries(
      ids.map((id) => [
        id,
        lazyScreen(async () => ((await load())[kind] as Record<string, ComponentType<object>>)[id], id, fallback),
      ]),
    );
  return {
    pages: screens('pages', names.pages, createElement(LoadingPage)) as Pages,
    fronts: screens('fronts', names.fronts, createElement(LoadingScreen)) as FrontScreens,
  };
}

// The dashboard is the first screen of a normal start, so it comes with the
// frame; every other feature comes when it is first shown.
const features: Feature[] = [
  dashboard,
  onFirstShow(() => import('../features/relations'), {
    pages: ['businesses'],
    fronts: ['business_editor', 'business_detail', 'contact_editor', 'contact_detail'],
  }),
  onFirstShow(() => import('../features/quotes'), { pages: ['offertes'], fronts: ['offerte_editor'] }),
  onFirstShow(() => import('../features/invoices'), { pages: ['invoices'], fronts: ['invoice_editor', 'credit_note_editor'] }),
  onFirstShow(() => import('../features/expenses'), { pages: ['expenses'], fronts: ['expense_editor', 'expense_categories'] }),
  onFirstShow(() => import('../features/vat'), { pages: ['vat'], fronts: [] }),
  onFirstShow(() => import('../features/reports'), { pages: ['reports'], fronts: [] }),
  onFirstShow(() => import('../features/settings'), { pages: ['settings'], fronts: [] }),
  onFirstShow(() => import('../features/design'), { pages: [], fronts: ['invoice_customization'] }),
];

/** Every page of the sidebar that a feature draws. */
export const pages: Pages = Object.assign({}, ...features.map((f) => f.pages)) as Pages;

/** Every front screen that a feature draws. */
export const fronts: FrontScreens = Object.assign({}, ...features.map((f) => f.fronts)) as FrontScreens;
