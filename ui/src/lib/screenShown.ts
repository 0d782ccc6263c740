import { createContext, useContext, useEffect, useRef, useState } from 'react';

// The frame keeps a covered screen mounted, so nothing typed in it is lost;
// while covered it is hidden and told so through this context.

export const ScreenShownContext = createContext(true);

/**
 * Called by a screen that starts anew (a fresh form, or another record):
 * the frame then puts the keyboard focus, when the screen holds it, in the
 * screen's first field.
 */
export const StartsAnewContext = createContext<() => void>(() => {});

/** False while another screen covers the one this is drawn in. */
export function useScreenShown(): boolean {
  return useContext(ScreenShownContext);
}

/** Calls `onShownAgain` each time the screen comes back from under another one. */
export function useShownAgain(onShownAgain: () => void): void {
  const shown = useScreenShown();
  const wasShown = useRef(shown);
  const latest = useRef(onShownAgain);
  useEffect(() => {
    latest.current = onShownAgain;
  });
  useEffect(() => {
    if (shown && !wasShown.current) latest.current();
    wasShown.current = shown;
  }, [shown]);
}

/**
 * A number that grows each time the screen comes back from under another
 * one: an effect that lists it reads its stored data again then.
 */
export function useShownRound(): number {
  const [round, setRound] = useState(0);
  useShownAgain(() => setRound((r) => r + 1));
  return round;
}
