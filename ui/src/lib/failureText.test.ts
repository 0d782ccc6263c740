import { describe, expect, it } from 'vitest';
import { DISK_FULL, failureText, storageReason } from './failureText';

describe('the text of a failed command', () => {
  it.each([
    ['the native text', 'Factuur niet gevonden.', 'Opslaan mislukt.', 'Factuur niet gevonden.'],
    ['a blank native text: the fixed message', '  ', 'Opslaan mislukt.', 'Opslaan mislukt.'],
    ['an error with a fixed message: the message', new TypeError('x is undefined'), 'Opslaan mislukt.', 'Opslaan mislukt.'],
    ['an error without one: its own message', new TypeError('x is undefined'), undefined, 'x is undefined'],
    ['anything else without one: as text', 42, undefined, '42'],
  ])('%s', (_, error, fallback, shown) => {
    expect(failureText(error, fallback)).toBe(shown);
  });
});

describe('why a write failed, where the disk or the data folder is the cause', () => {
  const moved = 'Kan de administratie niet gebruiken: de map /home/u/Administratie bestaat niet meer (verplaatst of verwijderd).';
  it.each([
    ['a full disk', DISK_FULL, DISK_FULL],
    ['a full disk inside a longer text', `Failed to copy file: ${DISK_FULL}`, DISK_FULL],
    ['a data folder gone', moved, moved],
    ['any other refusal', 'UNIQUE constraint failed: companies.id', null],
    ['no text', new TypeError('x'), null],
  ])('%s', (_, error, reason) => {
    expect(storageReason(error)).toBe(reason);
  });
});
