import { commandsWaiting } from './bridge';

/** Runs `run` once the page has nothing else to do (after the next frame where it can't tell). */
function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run);
  else requestAnimationFrame(() => setTimeout(run, 0));
}

/**
 * Resolves with true at the page's first idle moment with no command waiting
 * for its answer (what was asked for is in and drawn), or with false at the
 * first idle moment after `stop` is aborted: whoever waited is gone, and no
 * further moment is asked for.
 */
export function pageIdle(stop?: AbortSignal): Promise<boolean> {
  return new Promise((resolve) => {
    const attempt = () => {
      if (stop?.aborted) resolve(false);
      else if (commandsWaiting() === 0) resolve(true);
      else whenIdle(attempt);
    };
    whenIdle(attempt);
  });
}
