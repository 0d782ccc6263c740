/** A failure's own text when it carries one, else the action's fixed message. */
export function failureText(error: unknown, fallback: string): string {
  return typeof error === 'string' && error.trim() !== '' ? error : fallback;
}
