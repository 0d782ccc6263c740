import { failureText } from '../../lib/failureText';
import { askDialog } from '../../lib/services';

// How these screens report a failed command: the console gets an English line,
// the user a message box with the native text, or the screen's own fallback
// when the failure carries no text.

export function reportFailure(logLine: string, error: unknown, fallback: string): void {
  console.error(logLine, error);
  window.alert(failureText(error, fallback));
}

/** Asks the question, then deletes; false when the answer was no or the deletion failed (which is reported). */
export async function confirmedDelete(question: string, remove: () => Promise<unknown>): Promise<boolean> {
  try {
    if (!(await askDialog(question, { title: 'Bevestigen', kind: 'warning' }))) return false;
    await remove();
    return true;
  } catch (e) {
    reportFailure('Failed to delete:', e, 'Fout bij verwijderen');
    return false;
  }
}
