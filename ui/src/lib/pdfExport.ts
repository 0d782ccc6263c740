import { storageReason } from './failureText';
import { openPath, revealInFolder, saveFileDialog } from './services';
import type { ShowToast } from './toast';

export interface PdfExportOptions {
  /** The document number; the suggested file name is this plus ".pdf". */
  documentNumber: string;
  /** Saves unsaved changes first; false when that save failed. */
  saveFirst?: () => Promise<boolean>;
  exportPdf: (path: string) => Promise<unknown>;
  setError: (message: string | null) => void;
  setExporting: (exporting: boolean) => void;
  showToast: ShowToast;
}

/** The part of a path after its last separator, or the whole path when that part is empty. */
export function fileNameOf(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name === '' ? path : name;
}

/** What a failed export reads: the fixed message, with the full disk or the data folder as its reason when one of them is. */
export function pdfExportFailure(error: unknown): string {
  const reason = storageReason(error);
  return reason ? `PDF export mislukt: ${reason}` : 'PDF export mislukt.';
}

/** The editors' export: save, ask where, render, then offer to show or open the file. */
export async function runPdfExport(o: PdfExportOptions): Promise<void> {
  o.setError(null);
  if (o.saveFirst && !(await o.saveFirst())) return;
  try {
    const path = await saveFileDialog({
      defaultPath: `${o.documentNumber}.pdf`,
      filters: [{ name: 'PDF', extensions: ['pdf'] }],
    });
    if (!path) return;
    o.setExporting(true);
    await o.exportPdf(path);
    o.showToast({
      variant: 'success',
      message: `PDF opgeslagen als ${fileNameOf(path)}`,
      actions: [
        {
          label: 'Toon in map',
          onClick: () =>
            revealInFolder(path).then(
              () => true,
              () => {
                o.setError('Kon de map niet openen.');
                return false;
              },
            ),
        },
        {
          label: 'Openen',
          onClick: () =>
            openPath(path).then(
              () => true,
              () => {
                o.setError('Kon het bestand niet openen.');
                return false;
              },
            ),
        },
      ],
    });
  } catch (e) {
    console.error('PDF export failed:', e);
    o.setError(pdfExportFailure(e));
  } finally {
    o.setExporting(false);
  }
}
