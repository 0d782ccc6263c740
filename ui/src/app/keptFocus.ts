import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { OPENS_RECORD } from '../components/RecordRow';
import { byKeyboardNow, isTab, moveFocus, reachable, tabStops } from '../lib/keyboardFocus';

// When the focused element goes (removed, disabled, its screen drawn anew)
// WebKit leaves the focus on the page's body, outside every screen: no
// outline, keys go nowhere and Tab starts again at the top. The screen shown
// finds it a place of its own instead, as near to where it was as it can.
// It scrolls only to undo what the redraw did: the screen keeps the scroll it
// had, so the user's next click lands where he aimed, and a new place out of
// view comes into it just as far as it must.

const FIELDS = 'input:not([type="hidden"]), select, textarea';
const ROWS = `[${OPENS_RECORD}]`;
/** The mark of a list still being read, in place of its rows. */
const LOADING_MARK = 'aria-busy';
const LOADING = `[${LOADING_MARK}="true"]`;

/** Whether the focus is on the page's body, outside every screen. */
export function nobodyFocused(): boolean {
  const focused = document.activeElement;
  return focused === null || focused === document.body;
}

const follows = (node: Node, other: Node) => (node.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
const precedes = (node: Node, other: Node) => (node.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_PRECEDING) !== 0;

/** Where a part drawn anew takes the focus: its first field, else its first control. */
function firstPlaceIn(root: Element): HTMLElement | undefined {
  return tabStops(root, FIELDS)[0] ?? tabStops(root)[0];
}

/** Where Tab goes from `node` within `root`: the next stop, or the one before going back. */
function stepFrom(root: Element, node: Node, back: boolean): HTMLElement | undefined {
  const stops = tabStops(root);
  return back ? stops.filter((c) => precedes(node, c)).at(-1) : stops.find((c) => follows(node, c));
}

/**
 * The control nearest to the gap a removal left in `parent` (before `next`, or
 * at its end), in the smallest part around it up to `root` that has one: the
 * first after the gap, else the last before it. A line's last control, say,
 * when its one button went.
 */
function besideGap(root: Element, parent: Element, next: Node | null): HTMLElement | undefined {
  const atGap = next?.parentNode === parent ? (c: Node) => c === next || follows(next, c) : (c: Node) => follows(parent, c) && !parent.contains(c);
  for (let part: Element | null = parent; part && root.contains(part); part = part.parentElement) {
    const controls = tabStops(part);
    if (controls.length > 0) return controls.find(atGap) ?? controls.at(-1);
  }
  return undefined;
}

/** The removal that took `element` away, among the changes just drawn. */
function removalOf(element: Node, records: MutationRecord[]): MutationRecord | undefined {
  return records.find((r) => [...r.removedNodes].some((n) => n === element || n.contains(element)));
}

/** A row that opens its record, and its place among the rows shown. */
interface RowPlace {
  row: Element;
  record: string;
  index: number;
}

/** The row for a place among those drawn now: the record's own, else the one at its place, else the last. */
function rowFor(root: Element, place: RowPlace): HTMLElement | undefined {
  const rows = tabStops(root, ROWS);
  return rows.find((r) => r.getAttribute(OPENS_RECORD) === place.record) ?? rows[Math.min(place.index, rows.length - 1)];
}

/** How far each box that scrolls was scrolled, last the user saw it. */
type Scrolls = Map<Element, number>;

/** Scrolls each box still there back to where it was. */
function restore(scrolls: Scrolls): void {
  for (const [scroller, top] of scrolls) {
    if (!scroller.isConnected) scrolls.delete(scroller);
    else if (scroller.scrollTop !== top) scroller.scrollTop = top;
  }
}

/** The element that had the focus last, and the row it was in. */
interface Place {
  element: HTMLElement;
  row: RowPlace | null;
}

/** The place for a lost focus once the screen has one, undefined while it is still to come. */
type Finder = (records: MutationRecord[]) => HTMLElement | undefined;

/**
 * A focus lost while the place for it is still to come, held meanwhile by the
 * layer's own box, where keys start nothing and nothing scrolls. `from` is a
 * control that is only disabled: Tab goes on from it.
 */
interface Waiting {
  find: Finder;
  from?: HTMLElement;
}

/**
 * The keyboard follows the screen in front. Shown, a layer takes the focus
 * (back to where it last was inside it, if that is still there), and keeps
 * it: a focus lost to the body while it stays shown goes back to its control
 * once that is enabled again (a busy button), or to the control that took the
 * lost one's place: the row now at a row's place, the record's row in a list
 * drawn anew (the first field, once the list is drawn without rows), the
 * nearest control of the part it was in, or the first field of a part drawn
 * anew (once it is drawn). Until then the layer's box holds it. A focus the
 * user moved elsewhere (a click on a toast, a dialog) is left alone. Covered,
 * a layer lets go of a focus it still holds. `area` names what the layer's
 * `main` shows: another one is drawn anew, and a focus nothing holds goes
 * into it; `startArea` is the one the frame starts with, so a layer first
 * drawn on another was switched to before it was there. Answers what a
 * screen calls when it starts anew (`StartsAnewContext`).
 */
export function useKeptFocus(box: RefObject<HTMLDivElement | null>, shown: boolean, area?: string, startArea?: string): () => void {
  const last = useRef<Place | null>(null);
  // The focus still belongs to the last focused element: it went without the user moving it.
  const held = useRef(false);
  const waiting = useRef<Waiting | null>(null);
  // Kept while the layer is shown and no place is awaited: a redraw meanwhile is not the user's scroll.
  const scrolls = useRef<Scrolls>(new Map());

  const shownNow = useRef(shown);
  shownNow.current = shown;
  const hasArea = area !== undefined;

  /**
   * Moves the focus, now or once its place is there, with the outline when the
   * user works by keyboard. A control back from being busy is where the user
   * left it; any other place comes with the scroll the user last saw, and
   * into view if it would be out of it.
   */
  const place = useCallback(
    (find: Finder, records: MutationRecord[] = [], from?: HTMLElement) => {
      const layer = box.current;
      if (!layer) return;
      const found = find(records);
      waiting.current = found ? null : { find, from };
      if (!found) {
        layer.focus({ preventScroll: true });
        return;
      }
      const back = found === from;
      if (!back) restore(scrolls.current);
      moveFocus(found, byKeyboardNow(), true);
      if (!back) found.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    },
    [box],
  );

  /** The first field of the layer's home: its `main`, or for a front screen the layer itself. */
  const home = useCallback(() => {
    const layer = box.current;
    const part = hasArea ? (layer?.querySelector('main') ?? null) : layer;
    return part ? firstPlaceIn(part) : undefined;
  }, [box, hasArea]);

  /** Where a lost focus goes, or none for a place that is gone without a trace. */
  const finderFor = useCallback(
    (lost: Place, records: MutationRecord[]): Finder | null => {
      const layer = box.current;
      const { element, row } = lost;
      if (!layer) return null;
      if (element.isConnected) {
        if (!layer.contains(element)) return null;
        // A control disabled while it works keeps its place until it is enabled again.
        let then: Finder | null = null;
        return (later) => {
          if (!then && !element.isConnected) then = finderFor(lost, later) ?? home;
          if (then) return then(later);
          return reachable(element) ? element : undefined;
        };
      }
      if (row && !row.row.isConnected) return () => rowFor(layer, row) ?? (layer.querySelector(LOADING) ? undefined : home());
      const removal = removalOf(element, records);
      if (!removal || !(removal.target instanceof Element) || !layer.contains(removal.target)) return null;
      const part = removal.target;
      if (records.some((r) => r.target === part && r.addedNodes.length > 0)) return () => firstPlaceIn(part.isConnected ? part : layer);
      const near = besideGap(layer, part, removal.nextSibling);
      return () => near ?? firstPlaceIn(layer);
    },
    [box, home],
  );

  /** Finds the lost focus its place; Tab goes on from a control that is only disabled. */
  const keep = useCallback(
    (lost: Place, records: MutationRecord[]) =>
      place(finderFor(lost, records) ?? home, records, lost.element.isConnected ? lost.element : undefined),
    [place, finderFor, home],
  );

  useLayoutEffect(() => {
    const layer = box.current;
    const focused = document.activeElement;
    if (!layer) return;
    if (!shown) {
      if (focused instanceof HTMLElement && layer.contains(focused)) focused.blur();
      return;
    }
    if (focused && layer.contains(focused)) return;
    // Drawn anew while covered, the screen's place is found as for a focus lost in it.
    if (last.current) keep(last.current, []);
    else layer.focus({ preventScroll: true });
  }, [box, shown, keep]);

  const areaShown = useRef(startArea ?? area);
  useLayoutEffect(() => {
    const layer = box.current;
    if (area === areaShown.current) return;
    areaShown.current = area;
    // The box holds a focus without a place of its own, unless it awaits one.
    const free = nobodyFocused() || (document.activeElement === layer && !waiting.current);
    if (!layer || !shown || !free) return;
    place(home);
  }, [box, shown, area, home, place]);

  useEffect(() => {
    const layer = box.current;
    if (!layer) return;
    const onFocusIn = (e: FocusEvent) => {
      // The box only holds the focus: its place is still the one before.
      if (!(e.target instanceof HTMLElement) || e.target === layer) return;
      const row = e.target.closest(ROWS);
      last.current = {
        element: e.target,
        row: row && { row, record: row.getAttribute(OPENS_RECORD) ?? '', index: tabStops(layer, ROWS).indexOf(row as HTMLElement) },
      };
      held.current = true;
    };
    // A focus moved away on purpose no longer belongs here, nor one moved
    // off the box that held it; one that goes with its element still does.
    const onFocusOut = (e: FocusEvent) => {
      if (e.target instanceof Element && (e.target === layer || reachable(e.target))) held.current = false;
    };
    layer.addEventListener('focusin', onFocusIn);
    layer.addEventListener('focusout', onFocusOut);
    return () => {
      layer.removeEventListener('focusin', onFocusIn);
      layer.removeEventListener('focusout', onFocusOut);
    };
  }, [box]);

  useEffect(() => {
    const layer = box.current;
    const kept = scrolls.current;
    if (!layer || !shown) return;

    const lost = (): Place | null => {
      const gone = last.current;
      const focused = document.activeElement;
      if (!held.current || !gone || reachable(gone.element)) return null;
      return nobodyFocused() || focused === gone.element ? gone : null;
    };

    const check = (records: MutationRecord[]) => {
      const gone = lost();
      if (gone) {
        keep(gone, records);
        return;
      }
      const w = waiting.current;
      if (!w) return;
      if (document.activeElement !== layer) waiting.current = null;
      else place(w.find, records, w.from);
    };

    const observer = new MutationObserver(check);
    // A list's "Laden..." may give way to its text for no rows in the same element: only its mark goes.
    observer.observe(layer, { subtree: true, childList: true, attributes: true, attributeFilter: ['disabled', 'hidden', LOADING_MARK] });
    // A disabled element may lose the focus with a blur of its own.
    const onFocusOut = (e: FocusEvent) => {
      if (e.target instanceof Node && e.target.isConnected) queueMicrotask(() => check([]));
    };
    // Tab or a click of the user's own ends the wait: the focus is his to
    // move then. Tab goes on from a control that is only disabled.
    const onKey = (e: KeyboardEvent) => {
      const w = waiting.current;
      if (!w || !isTab(e) || e.ctrlKey || e.altKey || e.metaKey) return;
      waiting.current = null;
      const next = w.from && document.activeElement === layer && stepFrom(layer, w.from, e.shiftKey);
      if (!next) return;
      e.preventDefault();
      moveFocus(next);
    };
    const endWait = () => {
      waiting.current = null;
    };
    // Scrolls go unseen while a place is awaited: a list shown shorter meanwhile ("Laden...") pulls the page up.
    const onScroll = (e: Event) => {
      if (!waiting.current && e.target instanceof Element) kept.set(e.target, e.target.scrollTop);
    };
    layer.addEventListener('focusout', onFocusOut);
    layer.addEventListener('scroll', onScroll, true);
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('pointerdown', endWait, true);
    return () => {
      observer.disconnect();
      layer.removeEventListener('focusout', onFocusOut);
      layer.removeEventListener('scroll', onScroll, true);
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('pointerdown', endWait, true);
      waiting.current = null;
      kept.clear();
    };
  }, [box, shown, keep, place]);

  // The screen's fields may be drawn anew only later ("Laden..."): the
  // focus then goes on from the first field as from any lost one.
  return useCallback(() => {
    const layer = box.current;
    const focused = document.activeElement;
    if (!layer || !shownNow.current || !(nobodyFocused() || (focused && layer.contains(focused)))) return;
    place(() => firstPlaceIn(layer));
  }, [box, place]);
}
