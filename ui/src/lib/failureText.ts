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
