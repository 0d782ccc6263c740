import type { UpdateCheckMeta } from '../../lib/commandTable';
import type { UpdateManifest } from '../../lib/types';
import { isNewerVersion } from './version';

export const CACHE_KEY = 'update_check_cache';
export const DISMISSED_KEY = 'update_dismissed_version';
export const CACHE_MAX_AGE_MS = 1440 * 60 * 1000;

export interface UpdateInfo {
  updateAvailable: true;
  latestVersion: string;
  downloadUrl: string;
  releaseNotes: string;
}

export type CheckResult =
  | { status: 'available'; latestVersion: string }
  | { status: 'up-to-date'; currentVersion: string }
  | { status: 'error' };

export interface UpdateCheckDeps {
  currentVersion: string;
  fetchManifest: () => Promise<UpdateManifest | null>;
  readCache: () => string | null;
  writeCache: (text: string) => void;
  now: () => number;
  report: (meta: UpdateCheckMeta) => void;
  setInfo: (info: UpdateInfo) => void;
}

interface CacheEntry {
  timestamp: number | null;
  manifest: UpdateManifest | null;
}

function isManifest(value: unknown): value is UpdateManifest {
  if (typeof value !== 'object' || value === null) return false;
  const m = value as Record<string, unknown>;
  return (
    typeof m.version === 'string' &&
    typeof m.download_url === 'string' &&
    (m.release_notes === null || m.release_notes === undefined || typeof m.release_notes === 'string')
  );
}

/** A stored entry, or null when it cannot be read: such an entry counts as absent. */
function parseCache(text: string): CacheEntry | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const entry = value as Record<string, unknown>;
  const manifest = entry.manifest ?? null;
  if (manifest !== null && !isManifest(manifest)) return null;
  const timestamp = typeof entry.timestamp === 'number' && Number.isFinite(entry.timestamp) ? entry.timestamp : null;
  return { timestamp, manifest };
}

function infoFrom(m: UpdateManifest): UpdateInfo {
  return {
    updateAvailable: true,
    latestVersion: m.version,
    downloadUrl: m.download_url,
    releaseNotes: m.release_notes ?? '',
  };
}

/** The update check with its day cache; a check asked for while one runs shares that one. */
export function createUpdateChecker(deps: UpdateCheckDeps): (force: boolean) => Promise<CheckResult> {
  const current = deps.currentVersion;
  let running: Promise<CheckResult> | null = null;

  const upToDate = (): CheckResult => ({ status: 'up-to-date', currentVersion: current });

  async function fromCache(): Promise<CheckResult | 'fetch'> {
    const text = deps.readCache();
    const entry = text === null ? null : parseCache(text);
    if (text === null) {
      console.log('[UpdateCheck] No cache, fetching manifest');
      return 'fetch';
    }
    if (entry === null) {
      console.log('[UpdateCheck] Unreadable cache, fetching manifest');
      return 'fetch';
    }
    if (entry.timestamp !== null) {
      const age = deps.now() - entry.timestamp;
      console.log(`[UpdateCheck] Cache found, age: ${Math.round(age / 60000)} minutes`);
      if (age < CACHE_MAX_AGE_MS) {
        console.log('[UpdateCheck] Cache is fresh, using cached result');
        const m = entry.manifest;
        if (m && isNewerVersion(m.version, current)) {
          deps.setInfo(infoFrom(m));
          return { status: 'available', latestVersion: m.version };
        }
        return upToDate();
      }
    }
    console.log('[UpdateCheck] Cache expired, fetching fresh manifest');
    return 'fetch';
  }

  async function run(force: boolean): Promise<CheckResult> {
    console.log(`[UpdateCheck] Checking for updates (force=${force}), current version:`, current);
    try {
      if (force) {
        console.log('[UpdateCheck] Forced check, bypassing cache');
      } else {
        const cached = await fromCache();
        if (cached !== 'fetch') return cached;
      }
      const manifest = await deps.fetchManifest();
      console.log('[UpdateCheck] Manifest:', manifest);
      deps.writeCache(JSON.stringify({ timestamp: deps.now(), manifest }));
      if (manifest === null) {
        deps.report({ success: false, current_version: current });
        return force ? { status: 'error' } : upToDate();
      }
      const newer = isNewerVersion(manifest.version, current);
      console.log(`[UpdateCheck] Remote: ${manifest.version}, Local: ${current}, isNewer: ${newer}`);
      deps.report({
        success: true,
        current_version: current,
        latest_version: manifest.version,
        update_available: newer,
      });
      if (!newer) return upToDate();
      deps.setInfo(infoFrom(manifest));
      return { status: 'available', latestVersion: manifest.version };
    } catch (e) {
      console.error('[UpdateCheck] Error during update check:', e);
      deps.report({ success: false, current_version: current });
      return { status: 'error' };
    }
  }

  return (force) => {
    if (running) {
      console.log('[UpdateCheck] Check already in progress, awaiting it');
      return running;
    }
    running = run(force).finally(() => {
      running = null;
    });
    return running;
  };
}
