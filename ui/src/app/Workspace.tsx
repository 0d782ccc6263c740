import { Suspense, useCallback, useEffect, useLayoutEffect, useRef, type ComponentType, type Dispatch, type ReactNode } from 'react';
import { getInvoices } from '../lib/commands';
import { pageIdle } from '../lib/idle';
import type { FrontProps, FrontRecords, FrontScreen } from '../lib/navigation';
import { ScreenShownContext, StartsAnewContext } from '../lib/screenShown';
import { AppHeader } from './AppHeader';
import { activeFront, FRONT_ORDER, frameReducer, initialFrame, isListPage, pageToShow, type FrameAction, type FrameState } from './frame';
import { LoadingPage } from './Loading';
import { useKeptFocus } from './keptFocus';
import { fronts, pages, preloadScreens } from './screens';
import { Sidebar } from './Sidebar';

/** Opens an invoice by its id: the invoices page, and its editor when the invoice exists. */
export async function openInvoiceById(id: string, dispatch: Dispatch<FrameAction>): Promise<void> {
  try {
    const invoice = (await getInvoices()).find((i) => i.id === id);
    // With the invoice found, the page only follows its editor.
    dispatch({ type: invoice ? 'follow' : 'navigate', page: 'invoices' });
    if (invoice) dispatch({ type: 'open', screen: 'invoice_editor', record: invoice });
  } catch (e) {
    console.error('[App] Failed to open invoice:', e);
    dispatch({ type: 'navigate', page: 'invoices' });
  }
}

/** A front screen with the record it was opened with. */
function Front<K extends FrontScreen>({
  screen,
  record,
  opened,
  dispatch,
}: {
  screen: K;
  record: FrontRecords[K];
  opened: number;
  dispatch: Dispatch<FrameAction>;
}) {
  const Screen = fronts[screen] as ComponentType<FrontProps<K>>;
  return <Screen record={record} opened={opened} dispatch={dispatch} />;
}

/**
 * A screen that stays mounted while covered, hidden so that neither eye nor
 * search finds it; the keyboard follows the screen in front (`useKeptFocus`).
 */
function Layer({ shown, area, startArea, children }: { shown: boolean; area?: string; startArea?: string; children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  const startsAnew = useKeptFocus(box, shown, area, startArea);
  return (
    <div ref={box} hidden={!shown} tabIndex={-1} className="outline-none">
      <ScreenShownContext.Provider value={shown}>
        <StartsAnewContext.Provider value={startsAnew}>{children}</StartsAnewContext.Provider>
      </ScreenShownContext.Provider>
    </div>
  );
}

/**
 * The frame's dispatch for its screens. An action that brings another screen
 * to the front takes the focus off the shown one at once, before the change is
 * drawn: the action that asked for it may be free to run again by then, and a
 * key pressed meanwhile must not reach its button.
 */
function useFrontDispatch(frame: FrameState, dispatch: Dispatch<FrameAction>): Dispatch<FrameAction> {
  const drawn = useRef(frame);
  useLayoutEffect(() => {
    drawn.current = frame;
  }, [frame]);
  return useCallback(
    (action: FrameAction) => {
      const before = drawn.current.front;
      if (activeFront(frameReducer(drawn.current, action).front) !== activeFront(before)) {
        const focused = document.activeElement;
        if (focused instanceof HTMLElement) focused.blur();
      }
      dispatch(action);
    },
    [dispatch],
  );
}

/** What the page's area shows: a list drawn anew is another. */
function areaOf(frame: FrameState): string {
  const page = pageToShow(frame.page);
  return isListPage(page) ? `${page}-${frame.refresh[page]}` : page;
}

/** The area the frame starts on: a page key pressed before the frame was drawn switched from it. */
const START_AREA = areaOf(initialFrame);

/**
 * The working state: the first open front screen over everything, else
 * sidebar, header and page. Every open screen and the page stay mounted in the
 * frame's order, the shown one first, so a screen shows again as it was left.
 */
export function Workspace({ frame, dispatch: frameDispatch }: { frame: FrameState; dispatch: Dispatch<FrameAction> }) {
  const dispatch = useFrontDispatch(frame, frameDispatch);
  const shown = activeFront(frame.front);
  const page = pageToShow(frame.page);
  const Page = pages[page];
  const pageKey = areaOf(frame);
  // Every other screen's code is made ready while the user looks at the first
  // page, so no first visit waits for it.
  useEffect(() => {
    const stop = new AbortController();
    void preloadScreens(() => pageIdle(stop.signal));
    return () => stop.abort();
  }, []);
  return (
    <>
      {FRONT_ORDER.filter((screen) => frame.front[screen] !== undefined).map((screen) => (
        <Layer key={screen} shown={screen === shown}>
          <Front
            screen={screen}
            record={frame.front[screen] as FrontRecords[typeof screen]}
            opened={frame.opens[screen] ?? 0}
            dispatch={dispatch}
          />
        </Layer>
      ))}
      <Layer shown={shown === null} area={pageKey} startArea={START_AREA}>
        <div className="flex h-screen overflow-hidden bg-bg">
          <Sidebar current={page} onSelect={(p) => dispatch({ type: 'navigate', page: p })} />
          <div className="flex min-w-0 flex-1 flex-col">
            <AppHeader
              onOpenInvoiceById={(id) => void openInvoiceById(id, dispatch)}
              invoicesStored={frame.invoicesStored}
            />
            {/* The page's area appears once the page's code is there; each page
                has a boundary of its own, so one still loading never holds back the next. */}
            <Suspense key={pageKey} fallback={<LoadingPage />}>
              <main
                data-testid={`page-${page}`}
                className="min-h-0 flex-1 overflow-y-auto p-6"
              >
                {Page && <Page dispatch={dispatch} />}
              </main>
            </Suspense>
          </div>
        </div>
      </Layer>
    </>
  );
}
