import { delay, reloadPage } from '../lib/appInfo';
import { linkExistingDatabase, reinitializeDatabase } from '../lib/commands';
import { askDialog, openFileDialog } from '../lib/services';

// Both flows replace the open data; a cancelled dialog stops them silently.

function alertUnlessCancel(prefix: string, e: unknown): void {
  if (typeof e === 'string' && !e.includes('cancel')) window.alert(prefix + e);
}

/** Asks, picks a folder and gives it back for onboarding; null when the user stopped. */
export async function chooseNewDatabaseFolder(): Promise<string | null> {
  try {
    const yes = await askDialog(
      'Weet je zeker dat je een nieuwe database wilt aanmaken? Dit zal de huidige database vervangen.',
      { title: 'Nieuwe database', kind: 'warning', okLabel: 'Ja, nieuwe database', cancelLabel: 'Annuleren' },
    );
    if (!yes) return null;
    return await openFileDialog({ directory: true, multiple: false, title: 'Selecteer map voor nieuwe database' });
  } catch (e) {
    console.error('[App] New database flow failed:', e);
    alertUnlessCancel('Fout bij selecteren van map: ', e);
    return null;
  }
}

/** Asks, picks a folder, links it and reloads; false when it stopped or failed. */
export async function openOtherDatabase(): Promise<boolean> {
  try {
    const yes = await askDialog(
      'Weet je zeker dat je een andere database wilt openen? Dit zal de huidige database sluiten.',
      { title: 'Database openen', kind: 'warning', okLabel: 'Ja, database openen', cancelLabel: 'Annuleren' },
    );
    if (!yes) return false;
    const folder = await openFileDialog({
      directory: true,
      multiple: false,
      title: 'Selecteer map met bestaande database',
    });
    if (!folder) return false;
    await linkExistingDatabase(folder);
    await reinitializeDatabase();
    await delay(200);
    reloadPage();
    return true;
  } catch (e) {
    console.error('[App] Open database flow failed:', e);
    alertUnlessCancel('Fout bij openen van database: ', e);
    return false;
  }
}
