// The one way to the native side: the bridge object that the native user
// script installs at document start.

export type Unlisten = () => void;

export interface LedgrinBridge {
  invoke(name: string, args: Record<string, unknown>, options?: unknown): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __ledgrin?: LedgrinBridge;
  }
}

const MISSING_BRIDGE = 'Native bridge not available';

function bridge(): LedgrinBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ledgrin;
}

/**
 * Sends one command with its argument object; resolves with the answer and
 * rejects with the native error value unchanged. No retry, cache or time-out.
 */
export function invokeCommand(
  name: string,
  args: Record<string, unknown> = {},
  options?: unknown,
): Promise<unknown> {
  const b = bridge();
  if (!b) return Promise.reject(MISSING_BRIDGE);
  waiting++;
  const settled = () => {
    waiting--;
  };
  const answer = options === undefined ? b.invoke(name, args) : b.invoke(name, args, options);
  answer.then(settled, settled);
  return answer;
}

let waiting = 0;

/** How many commands wait for their answer now. */
export function commandsWaiting(): number {
  return waiting;
}

/** Registers a handler for a native event; resolves with the function that removes it. */
export function listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  const b = bridge();
  if (!b) return Promise.reject(MISSING_BRIDGE);
  return b.listen(event, handler);
}
