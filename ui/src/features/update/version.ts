import { SITE_HOST } from '../../lib/appInfo';

function parts(version: string): [number, number, number] {
  const numbers = version
    .replace(/[^0-9.]/g, '')
    .split('.')
    .map((p) => (p === '' ? 0 : Number(p)));
  return [numbers[0] ?? 0, numbers[1] ?? 0, numbers[2] ?? 0];
}

/** Major, minor and patch compared as numbers; anything but digits and dots is dropped first. */
export function isNewerVersion(offered: string, current: string): boolean {
  const a = parts(offered);
  const b = parts(current);
  for (let i = 0; i < 3; i++) {
    if (a[i] !== b[i]) return a[i] > b[i];
  }
  return false;
}

export type DownloadUrlCheck = 'ok' | 'invalid' | 'untrusted';

/** Only an https address on the product site's own host is opened. */
export function checkDownloadUrl(url: string): DownloadUrlCheck {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return 'invalid';
  }
  return parsed.protocol === 'https:' && parsed.hostname === SITE_HOST ? 'ok' : 'untrusted';
}
