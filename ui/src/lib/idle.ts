import { commandsWaiting } from './bridge';

/** Runs `run` once the page has nothing else to do (after the next frame where it can't tell). */
function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run);
  else requestAnimationFrame(() => setTimeout(run, 0));
}

/**
 * Resolves at the page's first idle moment with no command waiting for its
 * answer: what was asked for is in and drawn.
 */
export function pageIdle(): Promise<void> {
  return new Promise((resolve) => {
    const attempt = () => whenIdle(() => (commandsWaiting() === 0 ? resolve() : attempt()));
    attempt();
  });
}
