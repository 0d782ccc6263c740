// How these screens report a failed command: the console gets an English line,
// the user a message box with the native text, or the screen's own fallback
// when the failure is not a text.

export function failureText(error: unknown, fallback: string): string {
  return typeof error === 'string' ? error : fallback;
}

export function reportFailure(logLine: string, error: unknown, fallback: string): void {
  console.error(logLine, error);
  window.alert(failureText(error, fallback));
}
