import { localDayOf } from '../../lib/dates';
import { twoDigitMonth } from '../../lib/figureCharts';
import type { Invoice, MonthlyExpenses, MonthlyRevenue } from '../../lib/types';
import { monthAbbreviations } from '../../lib/vocab';

export interface ChartPoint {
  month: string;
  revenue: number;
  expenses: number;
}

/** The five newest invoices by invoice date, whatever their status. */
export function recentInvoices(invoices: readonly Invoice[], count = 5): Invoice[] {
  return [...invoices].sort((a, b) => (a.invoice_date < b.invoice_date ? 1 : a.invoice_date > b.invoice_date ? -1 : 0)).slice(0, count);
}

/**
 * The twelve months that end with the current one, oldest first, from the
 * answers of this year and last year (cents; 0 where a month has none).
 */
export function chartPoints(
  year: number,
  month: number,
  revenue: { thisYear: MonthlyRevenue[]; lastYear: MonthlyRevenue[] },
  expenses: { thisYear: MonthlyExpenses[]; lastYear: MonthlyExpenses[] },
): ChartPoint[] {
  const revenueBy = new Map<string, number>();
  const expensesBy = new Map<string, number>();
  for (const [y, rows] of [[year, revenue.thisYear], [year - 1, revenue.lastYear]] as const) {
    for (const r of rows) revenueBy.set(`${y}-${r.month}`, r.revenue);
  }
  for (const [y, rows] of [[year, expenses.thisYear], [year - 1, expenses.lastYear]] as const) {
    for (const r of rows) expensesBy.set(`${y}-${r.month}`, r.total);
  }
  const points: ChartPoint[] = [];
  for (let back = 11; back >= 0; back--) {
    const index = month - 1 - back;
    const y = index < 0 ? year - 1 : year;
    const m = ((index % 12) + 12) % 12 + 1;
    const key = `${y}-${twoDigitMonth(m)}`;
    points.push({ month: monthAbbreviations[m - 1], revenue: revenueBy.get(key) ?? 0, expenses: expensesBy.get(key) ?? 0 });
  }
  return points;
}

export const hasChartData = (points: readonly ChartPoint[]) => points.some((p) => p.revenue !== 0 || p.expenses !== 0);

/** The date a recent-invoice row shows: when it was paid, when it falls due, or its own date. */
export function rowDate(invoice: Pick<Invoice, 'status' | 'paid_at' | 'due_date' | 'invoice_date'>): { date: string; overdue: boolean } {
  if (invoice.status === 'paid' && invoice.paid_at) return { date: localDayOf(invoice.paid_at), overdue: false };
  if ((invoice.status === 'sent' || invoice.status === 'overdue') && invoice.due_date) {
    return { date: invoice.due_date, overdue: invoice.status === 'overdue' };
  }
  return { date: invoice.invoice_date, overdue: invoice.status === 'overdue' };
}
