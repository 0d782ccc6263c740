import { vi } from 'vitest';
import { followCommand } from '../lib/asStored';
import { ENDING_TEXT } from '../lib/saves';

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

type Answer = unknown | ((args: Record<string, unknown>) => unknown);

/**
 * Installs a stand-in for the native bridge: every call is recorded; an answer
 * may be a value, a function of the arguments, or a rejected promise. The
 * marks of a save (`save_begin`, `save_end`) are answered as the window does
 * and kept apart, in `saves`, as "begin <id>" and "end <id>" (the arguments of
 * each end in `ends`); once `end()` is called, as the program's end begins, a
 * begin is refused with the window's text; `endOnceBegun()` has the end begin
 * just after the next save has begun.
 */
export function installBridge(answers: Record<string, Answer> = {}) {
  const calls: Call[] = [];
  const saves: string[] = [];
  const ends: Record<string, unknown>[] = [];
  let begun = 0;
  let ending = false;
  let endOnBegin = false;
  const listeners = new Map<string, (payload: unknown) => void>();
  const bridge = {
    invoke: (name: string, args: Record<string, unknown>) => {
      if (name === 'save_begin') {
        if (ending) {
          saves.push('begin refused');
          return Promise.reject(ENDING_TEXT);
        }
        saves.push(`begin ${++begun}`);
        ending = endOnBegin;
        return Promise.resolve(begun);
      }
      if (name === 'save_end') {
        saves.push(`end ${String(args.id)}`);
        ends.push(args);
        return Promise.resolve(null);
      }
      calls.push({ name, args });
      const answer = answers[name];
      return Promise.resolve(typeof answer === 'function' ? (answer as (a: typeof args) => unknown)(args) : (answer ?? null));
    },
    listen: (event: string, handler: (payload: unknown) => void) => {
      listeners.set(event, handler);
      return Promise.resolve(() => listeners.delete(event));
    },
  };
  if (typeof window !== 'undefined') window.__ledgrin = bridge;
  else vi.stubGlobal('window', { __ledgrin: bridge, setTimeout, clearTimeout });
  const end = () => {
    ending = true;
  };
  const endOnceBegun = () => {
    endOnBegin = true;
  };
  return { calls, saves, ends, end, endOnceBegun, listeners, names: () => calls.map((c) => c.name) };
}

/**
 * `record` as a screen hands it to an editor: the answer of a read that no
 * write has followed yet; by default of no known kind, so every write counts
 * against it, or `from` the list command named.
 */
export const listed = <R extends object>(record: R, from = 'get_listed'): Promise<R> => followCommand(from, Promise.resolve(record));
