import { invokeCommand } from './bridge';

// What one press stores is often several commands, each sent on the answer of
// the one before (a read of the company, then its write; a change, then its
// status). The program's end goes by the press, not by the command: the page
// tells the native side that a save has begun before its first command and
// that it is over after its last, and the end serves the steps in between,
// the window already gone, before it refuses anything.

/** The native side's answer to a call once the program is ending. */
export const ENDING_TEXT = 'Ledgrin wordt afgesloten.';

/**
 * Runs `steps`, the commands of one press that stores, as one save the
 * program's end waits for. Once the end has begun it starts nothing and
 * rejects with the native side's text.
 */
export async function asSave<T>(steps: () => Promise<T>): Promise<T> {
  let id: unknown = null;
  try {
    id = await invokeCommand('save_begin', {});
  } catch (e) {
    if (e === ENDING_TEXT) throw e;
    // Without the mark the steps still run: the save matters more than the end.
  }
  try {
    return await steps();
  } finally {
    if (typeof id === 'number') invokeCommand('save_end', { id }).catch(() => {});
  }
}
