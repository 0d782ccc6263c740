import { describe, expect, it } from 'vitest';
import { failureText } from './failureText';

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
