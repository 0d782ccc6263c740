export const PRODUCT_NAME = 'Ledgrin';
export const APP_VERSION = '0.5.0';

/** The product's web site: update downloads, documentation and privacy policy. */
export const SITE_HOST = 'ledgrin.nl';
export const SITE_ORIGIN = `https://${SITE_HOST}`;

/** Starts the page afresh, so every screen, the formats and the reminders begin anew. */
export function reloadPage(): void {
  window.location.reload();
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => window.setTimeout(resolve, ms));
}
