import { describe, expect, it } from 'vitest';
import { growthText, latestInvoices, relationFigures, yearTrend } from './relationFigures';
import { creditNote, invoice } from './testRecords';

const YEAR = 2026;

describe('year-to-date, last year and the open balance', () => {
  it('is all zero for a relation without invoices', () => {
    expect(relationFigures([], [], YEAR)).toEqual({ thisYear: 0, lastYear: 0, openCount: 0, outstanding: 0 });
  });

  it.each([
    ['an invoice of this year', [invoice({ invoice_date: '2026-01-01' })], [], { thisYear: 10000, lastYear: 0 }],
    ['an invoice of last year', [invoice({ invoice_date: '2025-12-31' })], [], { thisYear: 0, lastYear: 10000 }],
    ['an invoice dated next year', [invoice({ invoice_date: '2027-02-01' })], [], { thisYear: 10000, lastYear: 0 }],
    ['an invoice of two years ago', [invoice({ invoice_date: '2024-06-01' })], [], { thisYear: 0, lastYear: 0 }],
    ['a draft and a cancelled invoice', [invoice({ status: 'draft' }), invoice({ status: 'cancelled' })], [], { thisYear: 0, lastYear: 0 }],
    ['a paid and an overdue invoice', [invoice({ status: 'paid' }), invoice({ status: 'overdue', total: 500 })], [], { thisYear: 10500, lastYear: 0 }],
    [
      'a sent credit note of last year against an invoice of this year',
      [invoice({ invoice_date: '2026-01-10' })],
      [creditNote({ credit_note_date: '2025-12-20', total: 3000 })],
      { thisYear: 10000, lastYear: -3000 },
    ],
    ['a draft credit note', [invoice()], [creditNote({ status: 'draft', total: 3000 })], { thisYear: 10000, lastYear: 0 }],
  ])('%s', (_, invoices, creditNotes, expected) => {
    expect(relationFigures(invoices, creditNotes, YEAR)).toMatchObject(expected);
  });

  it('counts open invoices and their balance less sent credit notes, never below zero', () => {
    const invoices = [
      invoice({ id: 'a', status: 'sent', total: 10000 }),
      invoice({ id: 'b', status: 'overdue', total: 5000 }),
      invoice({ id: 'c', status: 'paid', total: 7000 }),
      invoice({ id: 'd', status: 'draft', total: 9000 }),
    ];
    const creditNotes = [
      creditNote({ original_invoice_id: 'a', total: 3000 }),
      creditNote({ original_invoice_id: 'a', total: 8000, credit_note_date: '2024-01-01' }),
      creditNote({ original_invoice_id: 'b', total: 1000 }),
      creditNote({ original_invoice_id: 'b', total: 4000, status: 'draft' }),
    ];
    expect(relationFigures(invoices, creditNotes, YEAR)).toMatchObject({ openCount: 2, outstanding: 4000 });
  });
});

describe('the trend line', () => {
  it.each([
    [12500, 10000, { kind: 'growth', percent: 25 }, '25.0% meer dan vorig jaar'],
    [7500, 10000, { kind: 'growth', percent: -25 }, '25.0% minder dan vorig jaar'],
    [0, 10000, { kind: 'growth', percent: -100 }, '100.0% minder dan vorig jaar'],
    [10000, 10000, { kind: 'growth', percent: 0 }, '0.0% meer dan vorig jaar'],
    [10000, 30000, { kind: 'growth', percent: -66.66666666666666 }, '66.7% minder dan vorig jaar'],
  ])('this year %i against last year %i', (thisYear, lastYear, trend, text) => {
    const t = yearTrend(thisYear, lastYear);
    expect(t).toEqual(trend);
    if (t.kind === 'growth') expect(growthText(t.percent)).toBe(text);
  });

  it.each([
    [5000, 0, 'new'],
    [0, 0, 'no_data'],
    [5000, -3000, 'none'],
    [-1000, 0, 'none'],
  ])('this year %i against last year %i shows %s', (thisYear, lastYear, kind) => {
    expect(yearTrend(thisYear, lastYear).kind).toBe(kind);
  });
});

describe('the latest invoices', () => {
  it('lists the five newest, equal dates in the order they came', () => {
    const invoices = [
      invoice({ id: '1', invoice_date: '2026-01-05' }),
      invoice({ id: '2', invoice_date: '2026-03-01' }),
      invoice({ id: '3', invoice_date: '2026-02-01' }),
      invoice({ id: '4', invoice_date: '2026-03-01' }),
      invoice({ id: '5', invoice_date: '2025-12-01' }),
      invoice({ id: '6', invoice_date: '2026-01-20', status: 'draft' }),
    ];
    expect(latestInvoices(invoices).map((i) => i.id)).toEqual(['2', '4', '3', '6', '1']);
  });
});
