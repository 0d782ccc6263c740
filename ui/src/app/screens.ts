import { createElement, Suspense, type ComponentType, type ReactNode } from 'react';
import { fetchedOnce, lazyDrawn } from '../lib/lazyCode';
import type { FrontScreens, Pages } from '../lib/navigation';
import { LoadingScreen } from './Loading';
import { screenFeatures, type Feature, type LaterFeature } from './screenFeatures';

/**
 * A screen whose code arrives later: the fallback until it is there (without
 * one, the nearest Suspense boundary shows its own). A load that fails throws
 * while drawing, so the frame's error boundary shows it. `loadedNow` gives the
 * screen when its code is already there: then it draws at once, with no round
 * through the fallback.
 */
export function lazyScreen<P extends object>(
  load: () => Promise<ComponentType<P> | undefined>,
  screen: string,
  fallback?: ReactNode,
  loadedNow?: () => ComponentType<P> | undefined,
): ComponentType<P> {
  const Loaded = lazyDrawn(async () => {
    const Screen = await load();
    if (!Screen) throw new Error(`The loaded feature draws no screen "${screen}"`);
    return Screen;
  }, () => loadedNow?.());
  if (fallback === undefined) return Loaded;
  return function LazyScreen(props: P) {
    return createElement(Suspense, { fallback }, createElement(Loaded, props));
  };
}

/**
 * A feature loaded as a chunk of its own when the first of its screens is
 * shown, or before, by `preloadScreens`. Its screens are named in
 * `screenFeatures`, so the frame knows them before then.
 */
function onFirstShow({ fetch, pages, fronts }: LaterFeature): Feature & { preload: () => Promise<unknown> } {
  const code = fetchedOnce(fetch);
  const screens = (kind: 'pages' | 'fronts', ids: readonly string[], fallback?: ReactNode) => {
    const screenOf = (module: Feature | undefined, id: string) => (module?.[kind] as Record<string, ComponentType<object>> | undefined)?.[id];
    return Object.fromEntries(
      ids.map((id) => [id, lazyScreen(async () => screenOf(await code.load(), id), id, fallback, () => screenOf(code.now(), id))]),
    );
  };
  return {
    // A page waits in the frame's boundary around the page's area.
    pages: screens('pages', pages) as Pages,
    fronts: screens('fronts', fronts, createElement(LoadingScreen)) as FrontScreens,
    preload: code.load,
  };
}

const features: (Feature & { preload?: () => Promise<unknown> })[] = screenFeatures.map((f) => ('fetch' in f ? onFirstShow(f) : f));

/** Every page of the sidebar that a feature draws. */
export const pages: Pages = Object.assign({}, ...features.map((f) => f.pages)) as Pages;

/** Every front screen that a feature draws. */
export const fronts: FrontScreens = Object.assign({}, ...features.map((f) => f.fronts)) as FrontScreens;

/**
 * Fetches and runs the code of every feature not loaded yet, one at a time,
 * each once the page is idle (`idle` resolves with true then), so a click
 * meanwhile waits for one feature at most. It stops when `idle` resolves with
 * false. A fetch that fails is left to the screen's first show, which tries
 * again and shows its failure.
 */
export async function preloadScreens(idle: () => Promise<boolean>): Promise<void> {
  for (const feature of features) {
    if (!feature.preload) continue;
    if (!(await idle())) return;
    await feature.preload().catch((e: unknown) => console.warn('[App] Preloading a screen failed:', e));
  }
}
