/** The native side's reason for a write that failed because the disk is full. */
export const DISK_FULL = 'De schijf is vol. Maak ruimte vrij en probeer het opnieuw.';

/** DISK_FULL when that is why the command failed, else null. */
export function diskFullReason(e: unknown): string | null {
  const text = typeof e === 'string' ? e : e instanceof Error ? e.message : '';
  return text.includes(DISK_FULL) ? DISK_FULL : null;
}
