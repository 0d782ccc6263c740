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
  answer.then(settled, (reason: unknown) => {
    settled();
    noteFailure(name, reason);
  });
  return answer;
}

let waiting = 0;

// The last commands that failed, so a save can name the step it stopped on.
// The native side rejects with its text alone; the caller's rejection stays
// that text, and this record says which command gave it.
interface Failure {
  n: number;
  command: string;
  reason: unknown;
}
const KEPT_FAILURES = 50;
const failures: Failure[] = [];
let failureCount = 0;

function noteFailure(command: string, reason: unknown): void {
  failures.push({ n: ++failureCount, command, reason });
  if (failures.length > KEPT_FAILURES) failures.shift();
}

/** How many commands have failed so far: a mark for `commandFailedWith`. */
export const failuresSoFar = (): number => failureCount;

/**
 * The command that most recently failed with `reason` itself (the same text,
 * or the same object) after the mark `since`; undefined when none did. A
 * rejection travels to its caller within the same task, so the latest one is
 * the caller's.
 */
export function commandFailedWith(reason: unknown, since: number): string | undefined {
  for (let i = failures.length - 1; i >= 0 && failures[i].n > since; i--) {
    if (Object.is(failures[i].reason, reason)) return failures[i].command;
  }
  return undefined;
}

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
