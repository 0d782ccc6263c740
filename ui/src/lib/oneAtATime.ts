import { useState } from 'react';

// A double click reaches a button twice before any state change can disable
// it, and a question or a command awaited in between leaves it enabled; so
// the guard is a ref, checked and set in the click itself.

export type RunOnce = (key: string, action: () => unknown) => Promise<void>;

/** Keeps a set of running keys; a call whose key is still asking or running does nothing. */
export function oneAtATime(): RunOnce {
  const running = new Set<string>();
  return async (key, action) => {
    if (running.has(key)) return;
    running.add(key);
    try {
      await action();
    } finally {
      running.delete(key);
    }
  };
}

/** One guard for the life of a screen: an action of a key runs once at a time. */
export function useOneAtATime(): RunOnce {
  const [guard] = useState(oneAtATime);
  return guard;
}

/**
 * The click handler of a button that starts an action. The second press of a
 * double click (`detail` 2 and up) starts nothing: a fast action may be over
 * by then, its guard released, while its screen is still under the pointer.
 * A key press (`detail` 0) and a click of its own (1) run the action.
 */
export function onPress(run: () => unknown): (click: { detail: number }) => void {
  return (click) => {
    if (click.detail > 1) return;
    void run();
  };
}
