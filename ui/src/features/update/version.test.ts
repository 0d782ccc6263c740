import { describe, expect, it } from 'vitest';
import { checkDownloadUrl, isNewerVersion } from './version';

describe('isNewerVersion against 0.5.0', () => {
  it.each([
    ['0.10.0', true],
    ['v0.6.0', true],
    ['0.6', true],
    ['1.0.0', true],
    ['0.5.1', true],
    ['0.5.0', false],
    ['0.5.0-beta', false],
    ['0.5.0.9', false],
    ['0.5.0-rc1', true],
    ['0.4.99', false],
    ['', false],
  ])('%s is newer: %s', (offered, expected) => {
    expect(isNewerVersion(offered, '0.5.0')).toBe(expected);
  });
});

describe('checkDownloadUrl', () => {
  it.each([
    ['https://ledgrin.nl/bin/Ledgrin-0.6.0.dmg', 'ok'],
    ['https://ledgrin.nl:8443/download', 'ok'],
    ['https://LEDGRIN.NL/download', 'ok'],
    ['http://ledgrin.nl/download', 'untrusted'],
    ['https://downloads.ledgrin.nl/file', 'untrusted'],
    ['https://ledgrin.nl.evil.example/file', 'untrusted'],
    ['https://example.com/ledgrin.nl', 'untrusted'],
    ['file:///etc/passwd', 'untrusted'],
    ['javascript:alert(1)', 'untrusted'],
    ['', 'invalid'],
    ['/bin/latest.dmg', 'invalid'],
  ])('%s is %s', (url, expected) => {
    expect(checkDownloadUrl(url)).toBe(expected);
  });
});
