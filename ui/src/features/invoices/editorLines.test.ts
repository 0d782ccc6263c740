import { describe, expect, it } from 'vitest';
import { fromStored, type EditorLine } from '../../lib/lines';
import { creditLineRefusal, creditNoteSource, placeholderLine } from './editorLines';
import { sentDateText } from './sentDate';

const line = (patch: Partial<EditorLine> = {}): EditorLine => ({ description: 'Advies', quantity: 1, unitPrice: 10, vatRate: 21, ...patch });

describe('invoice and credit-note lines', () => {
  it('hand a credit note every line in cents, by the line rule', () => {
    const shown = fromStored({ id: 'l1', description: 'Stickers', quantity: 8, unit_price: 13, vat_rate: 21 });
    // Typed at a finer precision, the price is stored in whole cents and the amount follows it.
    expect(creditNoteSource([{ ...shown, unitPrice: 0.125 }, line({ id: undefined })], 'inv-1')).toEqual([
      { id: 'l1', invoice_id: 'inv-1', description: 'Stickers', quantity: 8, unit_price: 13, vat_rate: 21, total: 104 },
      { id: '', invoice_id: 'inv-1', description: 'Advies', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 },
    ]);
  });

  it.each([
    [{ subtotal: 100000, vat_total: 21000 }, 1000, 21],
    [{ subtotal: 5000, vat_total: 450 }, 50, 9],
    [{ subtotal: 10000, vat_total: 1050 }, 100, 11],
    [{ subtotal: 5000, vat_total: 0 }, 50, 21],
    [{ subtotal: 0, vat_total: 0 }, 0, 21],
  ])('an invoice without stored lines shows one line for %j', (invoice, unitPrice, vatRate) => {
    expect(placeholderLine(invoice)).toEqual({ id: null, description: 'Werkzaamheden', quantity: 1, unitPrice, vatRate });
  });

  it.each([
    [[line()], null],
    [[line(), line({ unitPrice: 0.004 })], 'Elke regel moet een prijs groter dan 0 hebben.'],
    [[line({ description: ' Reis ', quantity: 0.001, unitPrice: 1 })], 'De regel "Reis" komt uit op € 0,00. Verhoog het aantal of de prijs.'],
  ])('a credit note with %j is refused before any write with %j', (kept, refusal) => {
    expect(creditLineRefusal(kept)).toBe(refusal);
  });

  it('writes the sending moment as a local Dutch date', () => {
    const moment = new Date(2025, 2, 5, 23, 30);
    expect(sentDateText(moment.toISOString())).toBe('5 maart 2025');
  });
});
