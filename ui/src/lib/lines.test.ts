import { describe, expect, it } from 'vitest';
import type { FormatSettings } from './format';
import {
  enterLineNumber,
  keptLines,
  linesEqual,
  linesRefusal,
  newLine,
  numberFieldText,
  sameFields,
  vatRateChoices,
  vatRateLabel,
  type EditorLine,
} from './lines';
import { parseLineInput } from './money';

const dutch: FormatSettings = { currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' };
const us: FormatSettings = { currency_symbol: '$', decimal_separator: '.', thousands_separator: ',', date_format: 'MM/DD/YYYY' };
const line = (patch: Partial<EditorLine> = {}): EditorLine => ({ description: 'Advies', quantity: 1, unitPrice: 10, vatRate: 21, ...patch });
const max = '€ 1.000.000.000.000,00';

describe('number fields', () => {
  it.each([
    [2.125, dutch, '2,125'],
    [1, dutch, '1,00'],
    [1.5, dutch, '1,50'],
    [0.125, dutch, '0,125'],
    [1234.5, dutch, '1.234,50'],
    [1234.5678, us, '1,234.5678'],
    [0.0000001, dutch, '0,0000001'],
    [1e12, dutch, '1.000.000.000.000,00'],
    [1e22, dutch, '10.000.000.000.000.000.000.000,00'],
  ])('show %d with every decimal it has: %s', (value, settings, shown) => {
    expect(numberFieldText(value, settings, false)).toBe(shown);
    // What a field shows reads back as exactly what it holds.
    expect(parseLineInput(shown, settings)).toBe(value);
  });

  it('show 0 as an empty field, or as 0,00 where the editor shows zeros', () => {
    expect(numberFieldText(0, dutch, false)).toBe('');
    expect(numberFieldText(0, dutch, true)).toBe('0,00');
  });

  it.each([
    ['quantity', '2,125', 2.125],
    ['quantity', '1.5', 15],
    ['quantity', 'abc', 0],
    ['quantity', '-3', 0],
    ['quantity', '', 0],
    ['quantity', '1e-400', 0],
    ['unitPrice', '1.000.000.000.000', 1e12],
  ] as const)('take %s %j as %d', (field, typed, value) => {
    expect(enterLineNumber(line({ quantity: 1, unitPrice: 1 }), field, typed, dutch)).toEqual({
      line: line({ quantity: 1, unitPrice: 1, [field]: value }),
      refused: false,
    });
  });

  it.each([
    // Not finite.
    ['quantity', '1e400'],
    ['unitPrice', '1e400'],
    // A price beyond the bounds, and a line amount beyond them.
    ['unitPrice', '1000000000000,01'],
    ['unitPrice', '1e20'],
    ['quantity', '1e20'],
    ['quantity', '100000000001'],
  ] as const)('refuse %s %j and keep the text', (field, typed) => {
    const before = line({ quantity: 2, unitPrice: 10 });
    const { line: after, refused } = enterLineNumber(before, field, typed, dutch);
    expect(refused).toBe(true);
    expect(after).toEqual({ ...before, refused: { [field]: typed } });
  });

  it('drop a refused text once the field takes a number, keeping the other field refused', () => {
    const refused = line({ refused: { quantity: '1e400', unitPrice: '1e99' } });
    expect(enterLineNumber(refused, 'quantity', '3', dutch).line).toEqual(line({ quantity: 3, refused: { unitPrice: '1e99' } }));
    expect(enterLineNumber(line({ refused: { quantity: '1e400' } }), 'quantity', '3', dutch).line).toEqual(line({ quantity: 3 }));
  });
});

describe('lines that cannot be sent', () => {
  it.each([
    [[line(), line({ quantity: 2.125 })], null],
    [[line(), line({ refused: { unitPrice: '1e400' } })], `Prijs per stuk regel 2: 1e400 is te groot. Een bedrag kan hoogstens ${max} zijn.`],
    [[line({ refused: { quantity: '1e20' } })], `Aantal regel 1: 1e20 is te groot. Een bedrag kan hoogstens ${max} zijn.`],
    // Read from an older store.
    [[line({ unitPrice: 2e12 })], `Prijs per stuk regel 1: 2.000.000.000.000,00 is te groot. Een bedrag kan hoogstens ${max} zijn.`],
    [[line({ quantity: 3, unitPrice: 1e12 })], `Totaal regel 1: € 3.000.000.000.000,00 is te groot. Een bedrag kan hoogstens ${max} zijn.`],
    [[line({ vatRate: 150 })], 'BTW regel 1: 150% ligt niet tussen 0% en 100%.'],
    [[line({ vatRate: -1 })], 'BTW regel 1: -1% ligt niet tussen 0% en 100%.'],
    // Each line fits, their sum does not.
    [[line({ unitPrice: 6e11, vatRate: 0 }), line({ unitPrice: 6e11, vatRate: 0 })], `Subtotaal: € 1.200.000.000.000,00 is te groot. Een bedrag kan hoogstens ${max} zijn.`],
    [[line({ unitPrice: 9e11, vatRate: 21 })], `Totaal: € 1.089.000.000.000,00 is te groot. Een bedrag kan hoogstens ${max} zijn.`],
    // A line a save drops does not count in the totals sent.
    [[line({ unitPrice: 9e11, vatRate: 21, description: '' }), line()], null],
  ])('%j: %j', (lines, refusal) => {
    expect(linesRefusal(lines, 'Prijs per stuk', dutch)).toBe(refusal);
  });
});

describe('line model', () => {
  it('keeps only lines with a description, a quantity and a price', () => {
    const lines = [line(), line({ description: '   ' }), line({ quantity: 0 }), line({ unitPrice: 0 }), line({ description: ' Reis ', quantity: 0.001 })];
    expect(keptLines(lines)).toEqual([lines[0], lines[4]]);
  });

  it('compares lines by value, ids and refused texts included', () => {
    expect(linesEqual([line()], [line()])).toBe(true);
    expect(linesEqual([line({ id: null })], [line({ id: undefined })])).toBe(true);
    expect(linesEqual([line({ id: 'a' })], [line({ id: 'b' })])).toBe(false);
    expect(linesEqual([line()], [line({ quantity: 2 })])).toBe(false);
    expect(linesEqual([line()], [line({ refused: { quantity: '1e400' } })])).toBe(false);
    expect(linesEqual([line()], [line(), newLine()])).toBe(false);
    expect(sameFields({ a: 'x', b: '' }, { a: 'x', b: '' })).toBe(true);
    expect(sameFields({ a: 'x', b: '' }, { a: 'x', b: 'y' })).toBe(false);
  });

  it.each([
    [21, [21, 9, 0]],
    [0, [21, 9, 0]],
    [11, [21, 9, 0, 11]],
    [10.5, [21, 9, 0, 10.5]],
  ])('a line at %d%% offers %j', (rate, choices) => {
    expect(vatRateChoices(rate)).toEqual(choices);
  });

  it.each([
    [[21, 21], '21%'],
    [[10.5], '10,5%'],
    [[21, 0], 'Gemengd'],
  ])('rates %j are labelled %s', (rates, label) => {
    expect(vatRateLabel(rates.map((vatRate) => line({ vatRate })), dutch)).toBe(label);
  });
});
