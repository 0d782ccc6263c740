import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { reachable, tabStops } from '../lib/keyboardFocus';

// When the focused element goes (removed, disabled, its screen drawn anew)
// WebKit leaves the focus on the page's body, outside every screen: no
// outline, keys go nowhere and Tab starts again at the top. The screen shown
// finds it a place of its own instead, as near to where it was as it can.

const FIELDS = 'input:not([type="hidden"]), select, textarea';

/** Whether the focus is on the page's body, outside every screen. */
export function nobodyFocused(): boolean {
  const focused = document.activeElement;
  return focused === null || focused === document.body;
}

const follows = (node: Node, other: Node) => (node.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
const precedes = (node: Node, other: Node) => (node.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_PRECEDING) !== 0;

/** Where a screen drawn anew takes the focus: its first field, else its first control. */
function firstPlaceIn(root: Element): HTMLElement | undefined {
  return tabStops(root, FIELDS)[0] ?? tabStops(root)[0];
}

/** The first control from `node` on within `root`, as Tab would go, else the last one before it. */
function besideIn(root: Element, node: Node | null): HTMLElement | undefined {
  const controls = tabStops(root);
  if (!node?.isConnected) return controls.at(-1);
  return controls.find((c) => follows(node, c)) ?? controls.filter((c) => precedes(node, c)).at(-1);
}

/** The removal that took `element` away, among the changes just drawn. */
function removalOf(element: Node, records: MutationRecord[]): MutationRecord | undefined {
  return records.find((r) => [...r.removedNodes].some((n) => n === element || n.contains(element)));
}

/**
 * A place held until the part of the screen drawn anew has a control to take
 * the focus: an element (the wait ends should it go), or how to find one that
 * is still to come.
 */
interface Waiting {
  holder: HTMLElement;
  part: Element | (() => Element | null);
}

/**
 * The keyboard follows the screen in front. Shown, a layer takes the focus
 * (back to where it last was inside it, if that is still there), and keeps
 * it: a focus lost to the body while it stays shown goes to the control that
 * took the lost one's place, or the first field of a part drawn anew (once it
 * is drawn). A focus the user moved elsewhere (a click on a toast, a dialog)
 * is left alone. Covered, a layer lets go of a focus it still holds.
 * `area` names what the layer's `main` shows: another one is drawn anew, and
 * a focus nothing holds goes into it. Answers what a screen calls when it
 * starts anew (`StartsAnewContext`).
 */
export function useKeptFocus(box: RefObject<HTMLDivElement | null>, shown: boolean, area?: string): () => void {
  const lastFocused = useRef<HTMLElement | null>(null);
  // The focus still belongs to the last focused element: it went without the user moving it.
  const held = useRef(false);
  const waiting = useRef<Waiting | null>(null);

  const shownNow = useRef(shown);
  shownNow.current = shown;

  const wait = useCallback((holder: HTMLElement, part: Waiting['part']) => {
    holder.focus({ preventScroll: true });
    waiting.current = { holder, part };
  }, []);

  // The first field of a part, or, while it has none yet, the holder until it has.
  const placeFirst = useCallback(
    (holder: HTMLElement, part: Waiting['part']) => {
      const drawn = typeof part === 'function' ? part() : part;
      const first = drawn && firstPlaceIn(drawn);
      if (first) first.focus();
      else wait(holder, part);
    },
    [wait],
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
    const last = lastFocused.current;
    if (last && layer.contains(last)) last.focus();
    if (!layer.contains(document.activeElement)) layer.focus({ preventScroll: true });
  }, [box, shown]);

  const areaShown = useRef(area);
  useLayoutEffect(() => {
    const layer = box.current;
    if (area === areaShown.current) return;
    areaShown.current = area;
    if (!layer || !shown || !nobodyFocused()) return;
    placeFirst(layer, () => layer.querySelector('main'));
  }, [box, shown, area, placeFirst]);

  useEffect(() => {
    const layer = box.current;
    if (!layer) return;
    const onFocusIn = (e: FocusEvent) => {
      if (!(e.target instanceof HTMLElement)) return;
      lastFocused.current = e.target;
      held.current = true;
    };
    // A focus moved away on purpose no longer belongs here; one that goes
    // with its element still does.
    const onFocusOut = (e: FocusEvent) => {
      if (e.target instanceof Element && reachable(e.target)) held.current = false;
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
    if (!layer || !shown) return;

    const lost = (): HTMLElement | null => {
      const last = lastFocused.current;
      const focused = document.activeElement;
      if (!held.current || !last || reachable(last)) return null;
      return nobodyFocused() || focused === last ? last : null;
    };

    const findPlace = (gone: HTMLElement, records: MutationRecord[]) => {
      if (gone.isConnected) {
        const next = besideIn(layer, gone);
        if (next) next.focus();
        else layer.focus({ preventScroll: true });
        return;
      }
      const removal = removalOf(gone, records);
      const part = removal && removal.target instanceof Element && layer.contains(removal.target) ? removal.target : layer;
      const drawnAnew = records.some((r) => r.target === part && r.addedNodes.length > 0);
      const place = (!drawnAnew && besideIn(part, removal?.nextSibling ?? null)) || firstPlaceIn(part);
      if (place) place.focus();
      // Nothing there yet ("Laden..."): the nearest control holds the focus meanwhile.
      else wait(besideIn(layer, part) ?? layer, part);
    };

    const placeWaited = () => {
      const w = waiting.current;
      if (!w) return;
      const part = typeof w.part === 'function' ? w.part() : w.part;
      if (document.activeElement !== w.holder || (part !== null && !part.isConnected)) {
        waiting.current = null;
        return;
      }
      const place = part && firstPlaceIn(part);
      if (place) {
        waiting.current = null;
        place.focus();
      }
    };

    const check = (records: MutationRecord[]) => {
      const gone = lost();
      if (gone) findPlace(gone, records);
      else placeWaited();
    };

    const observer = new MutationObserver(check);
    observer.observe(layer, { subtree: true, childList: true, attributes: true, attributeFilter: ['disabled', 'hidden'] });
    // A disabled element may lose the focus with a blur of its own.
    const onFocusOut = (e: FocusEvent) => {
      if (e.target instanceof Node && e.target.isConnected) queueMicrotask(() => check([]));
    };
    // A key or click of the user's own ends the wait: the focus is his to move then.
    const endWait = () => {
      waiting.current = null;
    };
    layer.addEventListener('focusout', onFocusOut);
    document.addEventListener('keydown', endWait, true);
    document.addEventListener('pointerdown', endWait, true);
    return () => {
      observer.disconnect();
      layer.removeEventListener('focusout', onFocusOut);
      document.removeEventListener('keydown', endWait, true);
      document.removeEventListener('pointerdown', endWait, true);
      waiting.current = null;
    };
  }, [box, shown, wait]);

  // The screen's fields may be drawn anew only later ("Laden..."): the
  // focus then goes on from the first field as from any lost one.
  return useCallback(() => {
    const layer = box.current;
    const focused = document.activeElement;
    if (!layer || !shownNow.current || !(nobodyFocused() || (focused && layer.contains(focused)))) return;
    placeFirst(layer, layer);
  }, [box, placeFirst]);
}
