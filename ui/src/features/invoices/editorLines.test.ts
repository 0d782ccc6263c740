import { describe, expect, it } from 'vitest';
import { parseLineInput } from '../../lib/money';
import { creditNoteSource, fieldText, fromStored, keptLines, linesEqual, placeholderLine, vatRateLabel, type EditorLine } from './editorLines';
import { sentDateText } from './sentDate';

const line = (patch: Partial<EditorLine> = {}): EditorLine => ({ description: 'Advies', quantity: 1, unitPrice: 10, vatRate: 21, ...patch });

describe('editor lines', () => {
  it('keeps only lines with a description, a quantity and a price', () => {
    const lines = [
      line(),
      line({ description: '   ' }),
      line({ quantity: 0 }),
      line({ unitPrice: 0 }),
      line({ description: ' Reiskosten ', quantity: 0.001 }),
    ];
    expect(keptLines(lines)).toEqual([lines[0], lines[4]]);
  });

  it('reads stored cents as euros and sends them back with the line rule', () => {
    const stored = { id: 'l1', description: 'Stickers', quantity: 8, unit_price: 13, vat_rate: 21, total: 100 };
    const shown = fromStored(stored);
    expect(shown).toEqual({ id: 'l1', description: 'Stickers', quantity: 8, unitPrice: 0.13, vatRate: 21 });
    // Typed at a finer precision, the price is stored in whole cents and the amount follows it.
    expect(creditNoteSource([{ ...shown, unitPrice: 0.125 }, line({ id: undefined })], 'inv-1')).toEqual([
      { id: 'l1', invoice_id: 'inv-1', description: 'Stickers', quantity: 8, unit_price: 13, vat_rate: 21, total: 104 },
      { id: '', invoice_id: 'inv-1', description: 'Advies', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 },
    ]);
  });

  it.each([
    [{ subtotal: 100000, vat_total: 21000 }, 1000, 21],
    [{ subtotal: 5000, vat_total: 450 }, 50, 9],
    [{ subtotal: 5000, vat_total: 0 }, 50, 21],
    [{ subtotal: 0, vat_total: 0 }, 0, 21],
  ])('an invoice without stored lines shows one line for %j', (invoice, unitPrice, vatRate) => {
    expect(placeholderLine(invoice)).toEqual({ id: null, description: 'Werkzaamheden', quantity: 1, unitPrice, vatRate });
  });

  it('compares lines by value, ids included', () => {
    expect(linesEqual([line()], [line()])).toBe(true);
    expect(linesEqual([line({ id: null })], [line({ id: undefined })])).toBe(true);
    expect(linesEqual([line({ id: 'a' })], [line({ id: 'b' })])).toBe(false);
    expect(linesEqual([line()], [line({ quantity: 2 })])).toBe(false);
    expect(linesEqual([line()], [line(), line()])).toBe(false);
  });

  it.each([
    [[21, 21], '21%'],
    [[9], '9%'],
    [[21, 0], 'Gemengd'],
  ])('rates %j are labelled %s', (rates, label) => {
    expect(vatRateLabel(rates.map((vatRate) => line({ vatRate })))).toBe(label);
  });

  const dutch = { currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' };
  it.each([
    ['1.5', 15, '15,00'],
    ['1,5', 1.5, '1,50'],
    ['0,125', 0.125, '0,13'],
    ['1234,5', 1234.5, '1.234,50'],
    ['abc', 0, ''],
    ['-3', 0, ''],
    ['', 0, ''],
  ])('typing %j in a number field gives %d, shown as %j', (typed, value, shown) => {
    expect(parseLineInput(typed, dutch)).toBe(value);
    expect(fieldText(value, dutch)).toBe(shown);
  });

  it('writes the sending moment as a local Dutch date', () => {
    const moment = new Date(2025, 2, 5, 23, 30);
    expect(sentDateText(moment.toISOString())).toBe('5 maart 2025');
  });
});
