import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBridge } from '../test/fakeBridge';
import { DISK_FULL } from './failureText';
import { fileNameOf, runPdfExport, type PdfExportOptions } from './pdfExport';
import type { ToastInput } from './toast';

function options(exportPdf: (path: string) => Promise<unknown> = () => Promise.resolve('ok')) {
  const toasts: ToastInput[] = [];
  const errors: (string | null)[] = [];
  const exporting: boolean[] = [];
  const o: PdfExportOptions = {
    documentNumber: 'INV-2025-0007',
    exportPdf: vi.fn(exportPdf),
    setError: (m) => errors.push(m),
    setExporting: (b) => exporting.push(b),
    showToast: (t) => toasts.push(t),
  };
  return { o, toasts, errors, exporting };
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => vi.unstubAllGlobals());

describe('PDF export flow', () => {
  it.each([
    ['/home/me/INV-2025-0007.pdf', 'INV-2025-0007.pdf'],
    ['C:\\Users\\me\\factuur.pdf', 'factuur.pdf'],
    ['/home/me/pdfs/', '/home/me/pdfs/'],
    ['factuur.pdf', 'factuur.pdf'],
  ])('names %s as %s', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it('a cancelled save dialog exports nothing and says nothing', async () => {
    const bridge = installBridge({ dialog_save_file: null });
    const t = options();
    await runPdfExport(t.o);
    expect(t.o.exportPdf).not.toHaveBeenCalled();
    expect(t.toasts).toEqual([]);
    expect(t.errors).toEqual([null]);
    expect(bridge.calls[0].args).toEqual({
      options: { defaultPath: 'INV-2025-0007.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] },
    });
  });

  it('a failed save of the editor stops before the dialog', async () => {
    const bridge = installBridge();
    const t = options();
    await runPdfExport({ ...t.o, saveFirst: () => Promise.resolve(false) });
    expect(bridge.calls).toEqual([]);
  });

  it('exports to the chosen path and offers to show or open it', async () => {
    const bridge = installBridge({
      dialog_save_file: '/home/me/INV-2025-0007.pdf',
      shell_reveal_in_folder: () => Promise.reject('no file manager'),
    });
    const t = options();
    await runPdfExport(t.o);
    expect(t.o.exportPdf).toHaveBeenCalledWith('/home/me/INV-2025-0007.pdf');
    expect(t.exporting).toEqual([true, false]);
    const [toast] = t.toasts;
    expect(toast.message).toBe('PDF opgeslagen als INV-2025-0007.pdf');
    expect(toast.variant).toBe('success');
    const [reveal, open] = toast.actions!;
    expect([reveal.label, open.label]).toEqual(['Toon in map', 'Openen']);
    expect(await reveal.onClick()).toBe(false);
    expect(t.errors.at(-1)).toBe('Kon de map niet openen.');
    expect(await open.onClick()).toBe(true);
    expect(bridge.calls.at(-1)).toEqual({ name: 'shell_open_path', args: { path: '/home/me/INV-2025-0007.pdf' } });
  });

  const gone = 'Kan de administratie niet gebruiken: de map /data bestaat niet meer (verplaatst of verwijderd).';
  it.each([
    ['Typst compilation failed: boom', 'PDF export mislukt.'],
    ['Failed to write PDF: Read-only file system (os error 30)', 'PDF export mislukt.'],
    [DISK_FULL, `PDF export mislukt: ${DISK_FULL}`],
    [gone, `PDF export mislukt: ${gone}`],
  ])('a failed export (%s) shows the fixed message, naming a full disk or the data folder', async (error, shown) => {
    installBridge({ dialog_save_file: '/home/me/x.pdf' });
    const t = options(() => Promise.reject(error));
    await runPdfExport(t.o);
    expect(t.errors.at(-1)).toBe(shown);
    expect(t.exporting).toEqual([true, false]);
    expect(console.error).toHaveBeenCalledWith('PDF export failed:', error);
  });
});
