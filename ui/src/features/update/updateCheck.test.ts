import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateCheckMeta } from '../../lib/commandTable';
import type { UpdateManifest } from '../../lib/types';
import { CACHE_MAX_AGE_MS, createUpdateChecker, type UpdateInfo } from './updateCheck';

const NOW = 1_700_000_000_000;
const HOUR = 3_600_000;
const newer: UpdateManifest = { version: '0.6.0', download_url: 'https://ledgrin.nl/dl', release_notes: null };
const same: UpdateManifest = { version: '0.5.0', download_url: 'https://ledgrin.nl/dl', release_notes: 'x' };

function setup(opts: { cache?: string | null; answer?: () => Promise<UpdateManifest | null> } = {}) {
  let cache = opts.cache ?? null;
  const fetchManifest = vi.fn(opts.answer ?? (() => Promise.resolve(newer)));
  const reports: UpdateCheckMeta[] = [];
  const infos: UpdateInfo[] = [];
  const check = createUpdateChecker({
    currentVersion: '0.5.0',
    fetchManifest,
    readCache: () => cache,
    writeCache: (text) => {
      cache = text;
    },
    now: () => NOW,
    report: (meta) => reports.push(meta),
    setInfo: (info) => infos.push(info),
  });
  return { check, fetchManifest, reports, infos, cache: () => cache };
}

const entry = (ageMs: number, manifest: UpdateManifest | null) => JSON.stringify({ timestamp: NOW - ageMs, manifest });

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('update check', () => {
  it('without a cache asks, caches the answer and reports a newer version', async () => {
    const s = setup();
    await expect(s.check(false)).resolves.toEqual({ status: 'available', latestVersion: '0.6.0' });
    expect(s.infos).toEqual([
      { updateAvailable: true, latestVersion: '0.6.0', downloadUrl: 'https://ledgrin.nl/dl', releaseNotes: '' },
    ]);
    expect(s.reports).toEqual([
      { success: true, current_version: '0.5.0', latest_version: '0.6.0', update_available: true },
    ]);
    expect(JSON.parse(s.cache()!)).toEqual({ timestamp: NOW, manifest: newer });
  });

  it.each([
    ['23 hours old, older version', entry(23 * HOUR, same), 0, 'up-to-date'],
    ['23 hours old, newer version', entry(23 * HOUR, newer), 0, 'available'],
    ['23 hours old, no manifest', entry(23 * HOUR, null), 0, 'up-to-date'],
    ['exactly 24 hours old', entry(CACHE_MAX_AGE_MS, same), 1, 'available'],
    ['without a timestamp', JSON.stringify({ manifest: same }), 1, 'available'],
    ['not JSON', '{broken', 1, 'available'],
    ['a manifest of the wrong shape', JSON.stringify({ timestamp: NOW, manifest: { version: 6 } }), 1, 'available'],
  ])('a cache entry %s', async (_, cache, requests, status) => {
    const s = setup({ cache });
    expect((await s.check(false)).status).toBe(status);
    expect(s.fetchManifest).toHaveBeenCalledTimes(requests);
    // An answer from the day's cache sends no report.
    expect(s.reports).toHaveLength(requests);
  });

  it('a forced check skips a fresh cache', async () => {
    const s = setup({ cache: entry(HOUR, same) });
    expect((await s.check(true)).status).toBe('available');
    expect(s.fetchManifest).toHaveBeenCalledTimes(1);
  });

  it.each([
    [false, 'up-to-date'],
    [true, 'error'],
  ])('a null answer (forced: %s) is cached and gives %s', async (force, status) => {
    const s = setup({ answer: () => Promise.resolve(null) });
    expect((await s.check(force)).status).toBe(status);
    expect(s.reports).toEqual([{ success: false, current_version: '0.5.0' }]);
    expect(JSON.parse(s.cache()!)).toEqual({ timestamp: NOW, manifest: null });
    expect(s.infos).toEqual([]);
  });

  it('a failing command gives an error and leaves the cache alone', async () => {
    const s = setup({ answer: () => Promise.reject('boom') });
    expect((await s.check(false)).status).toBe('error');
    expect(s.reports).toEqual([{ success: false, current_version: '0.5.0' }]);
    expect(s.cache()).toBeNull();
  });

  it('an equal version is up to date and sets no information', async () => {
    const s = setup({ answer: () => Promise.resolve(same) });
    expect(await s.check(false)).toEqual({ status: 'up-to-date', currentVersion: '0.5.0' });
    expect(s.infos).toEqual([]);
    expect(s.reports[0]).toMatchObject({ success: true, update_available: false });
  });

  it('a check asked for while one runs shares it; the next one starts anew', async () => {
    let release: (m: UpdateManifest | null) => void = () => {};
    const s = setup({ answer: () => new Promise((resolve) => (release = resolve)) });
    const first = s.check(false);
    const second = s.check(true);
    await vi.waitFor(() => expect(s.fetchManifest).toHaveBeenCalledTimes(1));
    release(null);
    // The forced request got the unforced check's result.
    expect(await first).toEqual({ status: 'up-to-date', currentVersion: '0.5.0' });
    expect(await second).toEqual({ status: 'up-to-date', currentVersion: '0.5.0' });
    expect(s.fetchManifest).toHaveBeenCalledTimes(1);
    const third = s.check(true);
    await vi.waitFor(() => expect(s.fetchManifest).toHaveBeenCalledTimes(2));
    release(null);
    expect((await third).status).toBe('error');
  });
});
