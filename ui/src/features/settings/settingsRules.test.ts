import { describe, expect, it } from 'vitest';
import { testCompany as company } from '../../test/company';
import {
  applyCurrency,
  EQUAL_SEPARATORS,
  NAME_ADDRESS_REQUIRED,
  NEGATIVE_PAYMENT_TERM,
  parsePaymentTerm,
  sampleLines,
  settingsProblem,
} from './settingsRules';

describe('what stops a save', () => {
  it.each([
    ['a complete record', {}, null],
    ['a name of blanks', { name: '   ' }, { tab: 'company', message: NAME_ADDRESS_REQUIRED }],
    ['an empty address', { address: '' }, { tab: 'company', message: NAME_ADDRESS_REQUIRED }],
    ['a negative term', { default_payment_term: -5 }, { tab: 'invoicing', message: NEGATIVE_PAYMENT_TERM }],
    ['a term of 0', { default_payment_term: 0 }, null],
    ['both separators ","', { thousands_separator: ',' }, { tab: 'formatting', message: EQUAL_SEPARATORS }],
    ['both separators "."', { decimal_separator: '.' }, { tab: 'formatting', message: EQUAL_SEPARATORS }],
    ['"." and ","', { decimal_separator: '.', thousands_separator: ',' }, null],
    ['no grouping', { thousands_separator: '' }, null],
    // The first problem wins: the tab it names is the one the page switches to.
    ['blank name and equal separators', { name: ' ', thousands_separator: ',' }, { tab: 'company', message: NAME_ADDRESS_REQUIRED }],
    ['negative term and equal separators', { default_payment_term: -1, thousands_separator: ',' }, { tab: 'invoicing', message: NEGATIVE_PAYMENT_TERM }],
  ] as const)('%s', (_, change, expected) => {
    expect(settingsProblem({ ...company, ...change })).toEqual(expected);
  });
});

describe('the typed payment term', () => {
  it.each([
    ['14', 14],
    ['', 0],
    ['2.5', 2],
    ['-5', -5],
    ['abc', 0],
    ['+7', 7],
  ])('%j reads as %d', (text, days) => {
    expect(parsePaymentTerm(text)).toBe(days);
  });
});

describe('choosing a currency', () => {
  it('sets the symbol of the currency, overwriting a typed one', () => {
    const chf = applyCurrency({ ...company, currency_symbol: 'EU' }, 'CHF');
    expect([chf.currency, chf.currency_symbol]).toEqual(['CHF', 'CHF']);
    const eur = applyCurrency({ ...chf, currency_symbol: 'Fr' }, 'EUR');
    expect([eur.currency, eur.currency_symbol]).toEqual(['EUR', '€']);
  });
});

describe('the sample box', () => {
  it.each([
    ['the defaults', {}, '€ 1.234,56', 'Datum: 31-12-2024'],
    ['dollars in the English notation', { currency_symbol: '$', decimal_separator: '.', thousands_separator: ',', date_format: 'MM/DD/YYYY' }, '$ 1,234.56', 'Datum: 12/31/2024'],
    ['no grouping', { thousands_separator: '' }, '€ 1234,56', 'Datum: 31-12-2024'],
    ['a space between thousands', { thousands_separator: ' ', date_format: 'YYYY-MM-DD' }, '€ 1 234,56', 'Datum: 2024-12-31'],
    ['equal separators, shown before the save refuses them', { thousands_separator: ',' }, '€ 1,234,56', 'Datum: 31-12-2024'],
    ['a three-letter symbol', { currency_symbol: 'CHF', date_format: 'DD/MM/YYYY' }, 'CHF 1.234,56', 'Datum: 31/12/2024'],
  ] as const)('%s', (_, change, amount, date) => {
    expect(sampleLines({ ...company, ...change })).toEqual({ amount, date });
  });
});
