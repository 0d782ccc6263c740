import { describe, expect, it } from 'vitest';
import {
  formatCompactCurrency,
  formatCurrency,
  formatDate,
  formatNumber,
  formattingSettings,
  joinNonEmpty,
  parseNumber,
  setFormattingSettings,
  type FormatSettings,
} from './format';
import type { Company } from './types';

const dutch: FormatSettings = { currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' };
const us: FormatSettings = { currency_symbol: '$', decimal_separator: '.', thousands_separator: ',', date_format: 'MM/DD/YYYY' };
const spaced: FormatSettings = { ...dutch, thousands_separator: ' ' };
const ungrouped: FormatSettings = { ...dutch, thousands_separator: '' };
const iso: FormatSettings = { ...us, date_format: 'YYYY-MM-DD' };

describe('formatCurrency', () => {
  it.each([
    [123456, undefined, '€ 1.234,56'],
    [123456, dutch, '€ 1.234,56'],
    [-5000, undefined, '€ -50,00'],
    [-123456789, undefined, '€ -1.234.567,89'],
    [0, undefined, '€ 0,00'],
    [5, undefined, '€ 0,05'],
    [12345678, ungrouped, '€ 123456,78'],
    [123456, us, '$ 1,234.56'],
    [100000, spaced, '€ 1 000,00'],
    // Past 1e21 euros a double has no exponent-free toFixed; the digits still show.
    [1e24, undefined, '€ 10.000.000.000.000.000.000.000,00'],
  ])('%d cents with %o gives %s', (cents, settings, expected) => {
    expect(formatCurrency(cents, settings)).toBe(expected);
  });
});

describe('formatNumber', () => {
  it.each([
    [3, 0, dutch, '3'],
    [1234.5, 2, dutch, '1.234,50'],
    [1234567, 0, dutch, '1.234.567'],
    [1234.5, 2, us, '1,234.50'],
    [1234.5, 2, ungrouped, '1234,50'],
    [-1234.5, 1, undefined, '-1.234,5'],
  ])('%d with %d decimals', (value, decimals, settings, expected) => {
    expect(formatNumber(value, decimals, settings)).toBe(expected);
  });
});

describe('parseNumber', () => {
  it.each([
    ['1.234,5', dutch, 1234.5],
    ['1.5', dutch, 15],
    ['1,5', dutch, 1.5],
    ['1.5', undefined, 15],
    ['1 234,50', spaced, 1234.5],
    ['1,234.5', us, 1234.5],
    ['  -2,5 stuks', dutch, -2.5],
    ['1,5e2', dutch, 150],
    // Without grouping nothing is stripped before the decimal separator is read.
    ['1.234,5', ungrouped, 1.234],
  ])('%s with %o reads %d', (text, settings, expected) => {
    expect(parseNumber(text, settings)).toBe(expected);
  });

  it.each(['abc', '', ',', 'Infinity'])('%s holds no number', (text) => {
    expect(parseNumber(text, dutch)).toBeNaN();
  });
});

describe('formatDate', () => {
  it.each([
    ['2024-12-31', us, '12/31/2024'],
    ['2024-12-31', iso, '2024-12-31'],
    ['2024-12-31', { ...dutch, date_format: 'DD/MM/YYYY' }, '31/12/2024'],
    ['2024-12-31T09:30:00', undefined, '31-12-2024'],
    ['2024-12-31T09:30:00Z', dutch, '31-12-2024'],
    ['2024-1-5', dutch, '5-1-2024'],
    ['31-12', dutch, '31-12'],
    ['2024/12/31', undefined, '2024/12/31'],
    ['', dutch, '-'],
    [null, dutch, '-'],
  ])('%s with %o gives %s', (date, settings, expected) => {
    expect(formatDate(date, settings)).toBe(expected);
  });
});

describe('formatCompactCurrency', () => {
  it.each([
    [12500, '€12,5k'],
    [1000000, '€1.000k'],
    [-2500, '€-2,5k'],
    [12000, '€12k'],
    [1250, '€1,3k'],
    [999.6, '€1.000'],
    [5.5, '€5,50'],
    [-5.5, '€-5,50'],
    [250.4, '€250'],
    [10, '€10'],
    [0, '€0'],
  ])('%d euros gives %s', (euros, expected) => {
    expect(formatCompactCurrency(euros)).toBe(expected);
  });
});

it('joinNonEmpty joins the non-empty texts with one space', () => {
  expect(joinNonEmpty('Jan', '', 'Jansen')).toBe('Jan Jansen');
  expect(joinNonEmpty('Jan', null, undefined)).toBe('Jan');
  expect(joinNonEmpty('', '', '')).toBe('');
});

describe('the company copy', () => {
  it('is used when no settings are passed, and passed settings win over it', () => {
    expect(formattingSettings).toBeNull();
    expect(formatCurrency(123456)).toBe('€ 1.234,56');
    setFormattingSettings({ ...us } as Company);
    expect(formatCurrency(123456)).toBe('$ 1,234.56');
    expect(formatDate('2024-12-31')).toBe('12/31/2024');
    expect(parseNumber('1,234.5')).toBe(1234.5);
    expect(formatCurrency(123456, dutch)).toBe('€ 1.234,56');
  });
});
