import { describe, expect, it } from 'vitest';
import type { CreditNote, Invoice } from '../../lib/types';
import { creditBadge, creditedAmounts, creditNotesShown, invoiceCounts, invoicePasses, nextSort, sortInvoices, statusRank } from './invoiceList';

const invoice = (patch: Partial<Invoice>): Invoice =>
  ({ id: 'x', invoice_number: 'INV-2025-0001', invoice_date: '2025-01-01', due_date: '2025-01-31', status: 'draft', total: 0, ...patch }) as Invoice;
const note = (patch: Partial<CreditNote>): CreditNote =>
  ({ id: 'c', credit_note_number: 'CN-2025-0001', credit_note_date: '2025-02-01', original_invoice_id: 'a', business_id: 'b', status: 'sent', total: 0, ...patch }) as CreditNote;

describe('invoices list rules', () => {
  it('ranks statuses draft, sent, overdue, paid, cancelled, then anything else', () => {
    const statuses = ['paid', 'weird', 'cancelled', 'draft', 'overdue', 'sent'];
    const invoices = statuses.map((status, n) => invoice({ id: String(n), status: status as Invoice['status'] }));
    const asc = sortInvoices(invoices, { key: 'status', direction: 'asc' }).map((i) => i.status);
    expect(asc).toEqual(['draft', 'sent', 'overdue', 'paid', 'cancelled', 'weird']);
    expect(sortInvoices(invoices, { key: 'status', direction: 'desc' }).map((i) => i.status)).toEqual([...asc].reverse());
    expect(statusRank('weird')).toBe(999);
  });

  it('sorts stably: equal keys and unreadable dates keep the answered order', () => {
    const invoices = [
      invoice({ id: '1', invoice_date: '2025-03-01', total: 500 }),
      invoice({ id: '2', invoice_date: '2025-01-01', total: 100 }),
      invoice({ id: '3', invoice_date: '2025-03-01', total: 500 }),
      invoice({ id: '4', invoice_date: 'soon', total: 100 }),
    ];
    expect(sortInvoices(invoices, { key: 'total', direction: 'asc' }).map((i) => i.id)).toEqual(['2', '4', '1', '3']);
    expect(sortInvoices(invoices.slice(0, 3), { key: 'invoice_date', direction: 'desc' }).map((i) => i.id)).toEqual(['1', '3', '2']);
    const byNumber = [invoice({ id: 'b', invoice_number: 'inv-2' }), invoice({ id: 'a', invoice_number: 'INV-10' })];
    expect(sortInvoices(byNumber, { key: 'invoice_number', direction: 'asc' }).map((i) => i.id)).toEqual(['a', 'b']);
  });

  it('reverses the current column and sorts another one ascending', () => {
    expect(nextSort({ key: 'total', direction: 'asc' }, 'total')).toEqual({ key: 'total', direction: 'desc' });
    expect(nextSort({ key: 'total', direction: 'desc' }, 'status')).toEqual({ key: 'status', direction: 'asc' });
  });

  it.each([
    ['inv-2025', 'all', true],
    ['0001', 'draft', true],
    ['0001', 'sent', false],
    [' INV', 'all', false],
    ['De Korf', 'all', false],
  ] as const)('search %j with filter %s passes: %s', (search, filter, passes) => {
    expect(invoicePasses(invoice({}), search, filter)).toBe(passes);
  });

  it('counts all invoices by status, whatever is searched', () => {
    const statuses = ['draft', 'draft', 'sent', 'overdue', 'paid', 'cancelled'] as const;
    expect(invoiceCounts(statuses.map((status) => invoice({ status })))).toEqual({ total: 6, draft: 2, sent: 1, paid: 1, overdue: 1 });
  });

  it('credits only sent credit notes and badges partly or fully credited invoices', () => {
    const sums = creditedAmounts([
      note({ original_invoice_id: 'a', total: 2000 }),
      note({ original_invoice_id: 'a', total: 1000 }),
      note({ original_invoice_id: 'b', status: 'draft', total: 5000 }),
    ]);
    expect(sums.get('a')).toBe(3000);
    expect(sums.get('b')).toBeUndefined();
    expect(creditBadge(0, 12100)).toBeNull();
    expect(creditBadge(3000, 12100)).toEqual({ label: 'Deels gecrediteerd (€ 30,00)', partial: true });
    expect(creditBadge(12100, 12100)).toEqual({ label: 'Gecrediteerd', partial: false });
  });

  it('finds credit notes by number, relation or invoice, trimmed, newest first', () => {
    const notes = [
      note({ id: '1', credit_note_number: 'CN-2025-0001', credit_note_date: '2025-01-05', business_id: 'korf' }),
      note({ id: '2', credit_note_number: 'CN-2025-0002', credit_note_date: '2025-02-05', business_id: 'dijk', original_invoice_id: 'i9' }),
      note({ id: '3', credit_note_number: 'CN-2025-0003', credit_note_date: '2025-01-05', business_id: 'korf' }),
    ];
    const names: Record<string, string> = { korf: 'Bakkerij De Korf', dijk: 'Van Dijk' };
    const shown = (text: string) =>
      creditNotesShown(notes, text, (c) => names[c.business_id], (c) => (c.original_invoice_id === 'i9' ? 'INV-2025-0009' : undefined)).map((c) => c.id);
    expect(shown('')).toEqual(['2', '1', '3']);
    expect(shown('  korf ')).toEqual(['1', '3']);
    expect(shown(' inv-2025-0009')).toEqual(['2']);
    expect(shown('cn-2025-0003')).toEqual(['3']);
  });
});
