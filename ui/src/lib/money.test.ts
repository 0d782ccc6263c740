import { describe, expect, it } from 'vitest';
import { documentTotals, lineTotalCents, lineVatCents, parseLineInput, unitPriceCents } from './money';

describe('line money rule', () => {
  it.each([
    // quantity, unit price (euros), VAT %, line total, line VAT, stored unit price
    [3, 19.99, 21, 5997, 1259, 1999],
    [1, 0.5, 9, 50, 5, 50],
    [8, 0.125, 21, 104, 22, 13],
    [3, 0.335, 21, 102, 21, 34],
    [2.5, 0.335, 21, 85, 18, 34],
    [2.5, 10, 0, 2500, 0, 1000],
    [0, 12.34, 21, 0, 0, 1234],
  ])('%d × %d at %d%%', (quantity, unitPrice, vatRate, total, vat, storedPrice) => {
    const t = lineTotalCents({ quantity, unitPrice, vatRate });
    expect(t).toBe(total);
    expect(lineVatCents(t, vatRate)).toBe(vat);
    expect(unitPriceCents(unitPrice)).toBe(storedPrice);
  });

  it('rounds VAT per line before adding it up', () => {
    const half = { quantity: 1, unitPrice: 0.5, vatRate: 9 };
    expect(documentTotals([half, half])).toEqual({ subtotal: 100, vatTotal: 10, total: 110 });
  });

  it('adds lines of different rates', () => {
    expect(
      documentTotals([
        { quantity: 3, unitPrice: 19.99, vatRate: 21 },
        { quantity: 2, unitPrice: 12.5, vatRate: 9 },
        { quantity: 1, unitPrice: 100, vatRate: 0 },
      ]),
    ).toEqual({ subtotal: 5997 + 2500 + 10000, vatTotal: 1259 + 225, total: 19981 });
    expect(documentTotals([])).toEqual({ subtotal: 0, vatTotal: 0, total: 0 });
  });
});

describe('typed line values on leaving the field', () => {
  const dutch = { currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' };
  it.each([
    ['  2,5 ', 2.5],
    ['1.234,56', 1234.56],
    ['', 0],
    ['   ', 0],
    ['abc', 0],
    ['-3', 0],
    ['0', 0],
  ])('%j counts as %d', (text, expected) => {
    expect(parseLineInput(text, dutch)).toBe(expected);
  });
});
