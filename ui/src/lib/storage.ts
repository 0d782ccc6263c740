// Local storage that cannot be read or written behaves as empty, or is skipped.

export function readText(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeText(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // A full or blocked storage only loses the remembered state.
  }
}

/** A stored JSON object from id to milliseconds; anything else reads as empty. */
export function readTimeMap(key: string): Record<string, number> {
  const text = readText(key);
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
    const map: Record<string, number> = {};
    for (const [id, time] of Object.entries(value)) if (typeof time === 'number') map[id] = time;
    return map;
  } catch {
    return {};
  }
}

export function writeTimeMap(key: string, map: Record<string, number>): void {
  writeText(key, JSON.stringify(map));
}
