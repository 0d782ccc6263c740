/**
 * What the user reads of a failed command: the native side's own text, else
 * the caller's fixed message, else the error's message. A blank text says
 * nothing, so it counts as no text.
 */
export function failureText(error: unknown, fallback?: string): string {
  if (typeof error === 'string' && error.trim() !== '') return error;
  if (fallback !== undefined) return fallback;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The native side's reason for a write the full disk stopped (util::kDiskFull in src/util/files.h). */
export const DISK_FULL = 'De schijf is vol. Maak ruimte vrij en probeer het opnieuw.';

/** How the native side (util::unusable_data_folder in src/util/files.h) begins a write the data folder stopped: moved, removed or read-only. */
const FOLDER_FAILURE = 'Kan de administratie niet gebruiken: ';

/**
 * Why a write failed, where the disk or the data folder is the cause: the
 * screens that otherwise show a fixed message add this. Else null.
 */
export function storageReason(error: unknown): string | null {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : '';
  if (text.includes(DISK_FULL)) return DISK_FULL;
  return text.startsWith(FOLDER_FAILURE) ? text : null;
}
