import type { Dispatch } from 'react';
import { failureText } from '../../lib/failureText';
import type { FrameAction } from '../../lib/navigation';
import { asSave } from '../../lib/saves';
import { askDialog } from '../../lib/services';

// The confirmed actions the invoice and credit-note editors share. Their
// answer may come once the editor shows another opening: it is stored and the
// lists hear of it, but the form on screen is not read again nor closed.

type Screen = 'invoice_editor' | 'credit_note_editor';

interface MarkSentOptions {
  question: string;
  title: string;
  /** Saves unsaved input first; false when that save failed. */
  saveFirst?: () => Promise<boolean>;
  send: () => Promise<unknown>;
  /** Loads the document again, now sent. */
  reread: () => Promise<void>;
  /** Whether the opening the action was pressed in is still shown. */
  shown: () => boolean;
  screen: Screen;
  dispatch: Dispatch<FrameAction>;
  setMarking: (marking: boolean) => void;
  setError: (message: string) => void;
  logText: string;
}

/** Asks, saves what is unsaved, marks the document sent and shows it afresh. */
export async function markDocumentSent(o: MarkSentOptions): Promise<void> {
  if (!(await askDialog(o.question, { title: o.title, kind: 'info' }))) return;
  o.setMarking(true);
  try {
    // The change and its status are one save: the program's end waits for both.
    const marked = await asSave(async () => {
      if (o.saveFirst && !(await o.saveFirst())) return false;
      await o.send();
      return true;
    });
    if (!marked) return;
    o.dispatch({ type: 'saved', screen: o.screen });
    if (o.shown()) await o.reread();
  } catch (e) {
    console.error(o.logText, e);
    o.setError('Fout bij markeren als verzonden.');
  } finally {
    o.setMarking(false);
  }
}

interface DeleteOptions {
  question: string;
  title: string;
  remove: () => Promise<unknown>;
  /** Whether the opening the action was pressed in is still shown. */
  shown: () => boolean;
  screen: Screen;
  dispatch: Dispatch<FrameAction>;
  setError: (message: string) => void;
  logText: string;
}

/** Asks, deletes the document and closes its editor while it shows it; a refusal from the native side shows its own text. */
export async function deleteDocument(o: DeleteOptions): Promise<void> {
  if (!(await askDialog(o.question, { title: o.title, kind: 'warning' }))) return;
  try {
    await o.remove();
    o.dispatch({ type: 'saved', screen: o.screen });
    if (o.shown()) o.dispatch({ type: 'close', screen: o.screen });
  } catch (e) {
    console.error(o.logText, e);
    o.setError(failureText(e, 'Fout bij verwijderen.'));
  }
}
