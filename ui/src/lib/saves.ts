import { commandFailedWith, failuresSoFar, invokeCommand } from './bridge';
import { failureText } from './failureText';

// What one press stores is often several commands, each sent on the answer of
// the one before (a read of the company, then its write; a change, then its
// status). The program's end goes by the press, not by the command: the page
// tells the native side that a save has begun before its first command and
// that it is over after its last, and the end serves the steps in between,
// the window already gone, before it refuses anything. A save that failed
// says which step stopped it and why, so an end that waited for it can log
// what was not stored.

/** The native side's answer to a call once the program is ending. */
export const ENDING_TEXT = 'Ledgrin wordt afgesloten.';

/** What `save_end` says of a save a step of which failed: that step's command and its text. */
export interface SaveFailure {
  command: string;
  reason: string;
}

/** The name a failure gets that no command gave (the page's own code threw). */
export const PAGE_STEP = 'page';

/**
 * A save under way. A press that stores as part of another one (a change
 * saved before its status) is handed the save of that press, and joins it:
 * the page has no notion of "the save this code runs in", and two presses
 * running at once must never share one.
 */
export class SaveUnderWay {
  #open = true;
  #failed: SaveFailure | null = null;
  readonly #since: number;

  constructor(since: number) {
    this.#since = since;
  }

  get open(): boolean {
    return this.#open;
  }

  get failed(): SaveFailure | null {
    return this.#failed;
  }

  /** Notes the first step that failed; later ones follow from it. */
  noteFailure(error: unknown): void {
    if (this.#failed) return;
    this.#failed = { command: commandFailedWith(error, this.#since) ?? PAGE_STEP, reason: failureText(error) };
  }

  close(): void {
    this.#open = false;
  }
}

async function stepsOf<T>(save: SaveUnderWay, steps: (save: SaveUnderWay) => Promise<T>): Promise<T> {
  try {
    return await steps(save);
  } catch (e) {
    save.noteFailure(e);
    throw e;
  }
}

/**
 * Runs `steps`, the commands of one press that stores, as one save the
 * program's end waits for; `steps` gets the save, to hand to a press it runs
 * as part of this one. Within `within`, a save still under way, the steps
 * join it: nothing is asked of the native side, so an end that began in
 * between refuses nothing of them. Otherwise, once the end has begun, it
 * starts nothing and rejects with the native side's text.
 */
export async function asSave<T>(steps: (save: SaveUnderWay) => Promise<T>, within?: SaveUnderWay): Promise<T> {
  if (within?.open) return stepsOf(within, steps);
  const since = failuresSoFar();
  let id: unknown = null;
  try {
    id = await invokeCommand('save_begin', {});
  } catch (e) {
    if (e === ENDING_TEXT) throw e;
    // Without the mark the steps still run: the save matters more than the end.
  }
  const save = new SaveUnderWay(since);
  try {
    return await stepsOf(save, steps);
  } finally {
    save.close();
    if (typeof id === 'number') {
      const failed = save.failed;
      invokeCommand('save_end', failed ? { id, failed } : { id }).catch(() => {});
    }
  }
}
