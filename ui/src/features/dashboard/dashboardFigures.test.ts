import { describe, expect, test } from 'vitest';
import type { Invoice } from '../../lib/types';
import { chartPoints, hasChartData, recentInvoices, rowDate } from './dashboardFigures';

describe('chartPoints', () => {
  test('in March the chart runs from April last year, each month from its own year', () => {
    const points = chartPoints(
      2025,
      3,
      { thisYear: [{ month: '01', revenue: 100 }, { month: '04', revenue: 999 }], lastYear: [{ month: '03', revenue: 7 }, { month: '04', revenue: 400 }, { month: '12', revenue: -50 }] },
      { thisYear: [{ month: '03', total: 30 }], lastYear: [{ month: '04', total: 40 }] },
    );
    expect(points.map((p) => p.month)).toEqual(['Apr', 'Mei', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dec', 'Jan', 'Feb', 'Mrt']);
    expect(points.map((p) => [p.revenue, p.expenses])).toEqual([
      [400, 40], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [-50, 0], [100, 0], [0, 0], [0, 30],
    ]);
  });

  test('in December the whole current year; there is data once any month is not zero', () => {
    const empty = { thisYear: [], lastYear: [] };
    const points = chartPoints(2025, 12, { thisYear: [{ month: '02', revenue: 5 }], lastYear: [] }, empty);
    expect(points[0].month).toBe('Jan');
    expect([points[1].revenue, points[11].month]).toEqual([5, 'Dec']);
    expect([hasChartData(points), hasChartData(chartPoints(2025, 12, empty, empty))]).toEqual([true, false]);
  });
});

const inv = (fields: Partial<Invoice>) => ({ status: 'sent', paid_at: null, due_date: '2025-02-01', invoice_date: '2025-01-01', ...fields }) as Invoice;

describe('rowDate', () => {
  test.each([
    [{ status: 'paid', paid_at: '2025-01-20T10:00:00Z' }, '2025-01-20', false],
    [{ status: 'paid' }, '2025-01-01', false],
    [{ status: 'sent' }, '2025-02-01', false],
    [{ status: 'overdue' }, '2025-02-01', true],
    [{ status: 'draft' }, '2025-01-01', false],
    [{ status: 'cancelled' }, '2025-01-01', false],
  ] as const)('%o', (fields, date, overdue) => {
    expect(rowDate(inv(fields))).toEqual({ date, overdue });
  });
});

test('recent invoices: the five newest by invoice date, drafts included', () => {
  const dates = ['2025-01-03', '2025-05-01', '2024-12-31', '2025-02-10', '2025-05-01', '2025-03-09'];
  const list = dates.map((invoice_date, i) => inv({ id: `i${i}`, invoice_date, status: i === 1 ? 'draft' : 'sent' }));
  expect(recentInvoices(list).map((i) => i.id)).toEqual(['i1', 'i4', 'i5', 'i3', 'i0']);
});
