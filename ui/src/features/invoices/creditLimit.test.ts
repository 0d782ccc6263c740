import { describe, expect, it } from 'vitest';
import { fromStored } from '../../lib/lines';
import { documentTotals } from '../../lib/money';
import type { CreditNote } from '../../lib/types';
import { alreadyCredited, overLimitWarning, remainingCredit } from './creditLimit';

const note = (id: string, original: string, total: number, status: 'draft' | 'sent' = 'sent') =>
  ({ id, original_invoice_id: original, total, status }) as CreditNote;

describe('remaining amount to credit', () => {
  const notes = [note('c1', 'inv', 3000), note('c2', 'inv', 2000, 'draft'), note('c3', 'other', 9999)];

  it.each([
    ['a new credit note counts drafts and sent ones of the invoice', null, 12100, 5000, 7100],
    ['the credit note being edited leaves itself out', 'c2', 12100, 3000, 9100],
    ['more credited than invoiced leaves nothing', null, 4000, 5000, 0],
  ])('%s', (_, currentId, invoiceTotal, credited, remaining) => {
    expect(alreadyCredited(notes, 'inv', currentId)).toBe(credited);
    expect(remainingCredit(invoiceTotal, credited)).toBe(remaining);
  });

  it('an invoice line stored as 8 × 13 cents with total 100 credits 104 and goes over the limit', () => {
    const lines = [fromStored({ description: 'Stickers', quantity: 8, unit_price: 13, vat_rate: 0 })];
    const total = documentTotals(lines).total;
    expect(total).toBe(104);
    expect(total > remainingCredit(100, 0)).toBe(true);
  });

  it('says by how much the limit is passed', () => {
    expect(overLimitWarning(12100, 'INV-2025-0001', 6050)).toBe(
      'Het totaal van deze creditnota (€ 121,00) is hoger dan wat er nog te crediteren valt op factuur INV-2025-0001 (€ 60,50). Verlaag het aantal of de prijs op de regels hieronder.',
    );
  });
});
