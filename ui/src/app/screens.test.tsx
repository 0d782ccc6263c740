// @vitest-environment jsdom
import { act, type ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBridge } from '../test/fakeBridge';
import { byText, render, settle, unmountAll } from '../test/render';
import { ErrorBoundary } from './ErrorBoundary';
import { LoadingPage } from './Loading';
import { FRONT_ORDER, PAGE_IDS } from './frame';
import { fronts, lazyScreen, pages } from './screens';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(unmountAll);

describe('a screen whose code arrives later', () => {
  it('shows "Laden..." until its code is there, then the screen with its props', async () => {
    let arrive: (screen: ComponentType<{ title: string }>) => void = () => {};
    const Screen = lazyScreen<{ title: string }>(() => new Promise((resolve) => (arrive = resolve)), 'invoices', <LoadingPage />);
    const container = await render(
      <ErrorBoundary>
        <Screen title="Facturen" />
      </ErrorBoundary>,
    );
    expect(container.textContent).toBe('Laden...');
    await act(async () => arrive(({ title }) => <h1>{title}</h1>));
    await settle();
    expect(container.textContent).toBe('Facturen');
  });

  it('draws at once, without its fallback, when its code is already there', async () => {
    let fallbackDrawn = false;
    function Fallback() {
      fallbackDrawn = true;
      return <LoadingPage />;
    }
    const Screen = lazyScreen<{ title: string }>(
      () => new Promise(() => {}),
      'invoices',
      <Fallback />,
      () => ({ title }) => <h1>{title}</h1>,
    );
    const container = await render(<Screen title="Facturen" />);
    expect(container.textContent).toBe('Facturen');
    expect(fallbackDrawn).toBe(false);
  });

  it.each([
    ['a chunk that fails to load', () => Promise.reject(new TypeError('Importing a module script failed.'))],
    ['a loaded feature without the screen', () => Promise.resolve(undefined)],
  ])('%s shows the frame\'s error state and reports the crash', async (_, load) => {
    const bridge = installBridge();
    const Screen = lazyScreen(load, 'invoices', <LoadingPage />);
    await render(
      <ErrorBoundary>
        <Screen />
      </ErrorBoundary>,
    );
    expect(byText('h1', 'Er is iets misgegaan')).not.toBeNull();
    expect(byText('button', 'Opnieuw laden')).not.toBeNull();
    expect(bridge.names()).toContain('telemetry_record_crash');
  });
});

describe('the screens of the frame', () => {
  // A screen its feature draws but screens.ts does not name would open as nothing.
  it('has an entry for every front screen of the frame\'s order and every page', () => {
    expect(FRONT_ORDER.filter((screen) => fronts[screen] === undefined)).toEqual([]);
    expect(PAGE_IDS.filter((page) => pages[page] === undefined)).toEqual([]);
  });
});
