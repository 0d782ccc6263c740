import { describe, expect, it } from 'vitest';
import { joinAddress, splitAddress } from './address';

describe('splitAddress and joinAddress', () => {
  // stored text, the four fields it opens as, the text it saves back as
  it.each([
    ['Keizersgracht 124, 1234 AB Amsterdam', ['Keizersgracht', '124', '1234 AB', 'Amsterdam'], 'Keizersgracht 124, 1234 AB Amsterdam'],
    ['Straat 12a,1234ab Den Haag', ['Straat', '12a', '1234ab', 'Den Haag'], 'Straat 12a, 1234ab Den Haag'],
    ['Straat 12 14, 1234AB Utrecht', ['Straat 12', '14', '1234AB', 'Utrecht'], 'Straat 12 14, 1234AB Utrecht'],
    ['Straat 12-A, 1234 AB X', ['Straat 12-A', '', '1234 AB', 'X'], 'Straat 12-A, 1234 AB X'],
    ['Hoofdstraat 5', ['Hoofdstraat 5', '', '', ''], 'Hoofdstraat 5'],
    ['Postbus 123, 1000 AA Amsterdam, Nederland', ['Postbus 123, 1000 AA Amsterdam, Nederland', '', '', ''], 'Postbus 123, 1000 AA Amsterdam, Nederland'],
    ['Rue Neuve 1, B-1000 Brussel', ['Rue Neuve', '1', '', 'B-1000 Brussel'], 'Rue Neuve 1, B-1000 Brussel'],
    // a postal code only when white space or the end follows its two letters
    ['Laan 3, 1234 ABC', ['Laan', '3', '', '1234 ABC'], 'Laan 3, 1234 ABC'],
    ['Laan 3, 1234 AB', ['Laan', '3', '1234 AB', ''], 'Laan 3, 1234 AB'],
    ['Laan 3, 1234  AB Ede', ['Laan', '3', '', '1234  AB Ede'], 'Laan 3, 1234  AB Ede'],
    ['Dorpsweg   7 , 5678xy', ['Dorpsweg', '7', '5678xy', ''], 'Dorpsweg 7, 5678xy'],
    ['12, Zwolle', ['12', '', '', 'Zwolle'], '12, Zwolle'],
    [' , ', ['', '', '', ''], ''],
    ['', ['', '', '', ''], ''],
  ])('%j', (stored, [street, houseNumber, postalCode, city], saved) => {
    const fields = splitAddress(stored);
    expect(fields).toEqual({ street, houseNumber, postalCode, city });
    expect(joinAddress(fields)).toBe(saved);
  });

  it('gives four empty fields for a missing address', () => {
    expect(splitAddress(null)).toEqual({ street: '', houseNumber: '', postalCode: '', city: '' });
  });

  it.each([
    [{ street: 'Laan', houseNumber: '', postalCode: '', city: 'Ede' }, 'Laan, Ede'],
    [{ street: '', houseNumber: '4', postalCode: '1234 AB', city: '' }, '4, 1234 AB'],
    [{ street: ' Laan ', houseNumber: '', postalCode: '', city: '' }, ' Laan '],
  ])('joins the typed fields %j as %j, leaving out empty ones', (fields, text) => {
    expect(joinAddress(fields)).toBe(text);
  });
});
