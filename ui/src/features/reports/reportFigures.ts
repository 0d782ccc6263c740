import { twoDigitMonth } from '../../lib/figureCharts';
import type { ExpenseByCategory, MonthlyRevenue } from '../../lib/types';
import { monthAbbreviations } from '../../lib/vocab';

export type PeriodType = 'all' | 'quarter' | 'month';

export interface PeriodChoice {
  type: PeriodType;
  quarter: number | null;
  month: number | null;
}

export const CATEGORY_PALETTE = ['#0096c7', '#0077b6', '#023e8a', '#00b4d8', '#48cae4', '#90e0ef'] as const;

const QUARTER_NAMES: Record<number, string> = { 1: 'Q1 (Jan - Mrt)', 2: 'Q2 (Apr - Jun)', 3: 'Q3 (Jul - Sep)', 4: 'Q4 (Okt - Dec)' };

export const quarterName = (q: number) => QUARTER_NAMES[q] ?? `Q${q}`;
export const monthName = (m: number) => monthAbbreviations[m - 1] ?? String(m);

/**
 * The period once the type or the year's available quarters and months are
 * known: a chosen quarter or month that the year has stays, otherwise the
 * year's first one (none when it has none).
 */
export function settlePeriod(choice: PeriodChoice, quarters: readonly number[], months: readonly number[]): PeriodChoice {
  const keep = (selected: number | null, available: readonly number[]) =>
    selected !== null && available.includes(selected) ? selected : (available[0] ?? null);
  if (choice.type === 'quarter') return { type: 'quarter', quarter: keep(choice.quarter, quarters), month: null };
  if (choice.type === 'month') return { type: 'month', quarter: null, month: keep(choice.month, months) };
  return { type: 'all', quarter: null, month: null };
}

/** The months the chart shows: the quarter's three, the month, or the whole year. */
export function chartMonths(choice: PeriodChoice): number[] {
  if (choice.type === 'quarter' && choice.quarter !== null) {
    const first = (choice.quarter - 1) * 3 + 1;
    return [first, first + 1, first + 2];
  }
  if (choice.type === 'month' && choice.month !== null) return [choice.month];
  return Array.from({ length: 12 }, (_, i) => i + 1);
}

export interface ChartRow {
  month: string;
  /** Euros. */
  revenue: number;
}

export function chartRows(revenue: readonly MonthlyRevenue[], choice: PeriodChoice): ChartRow[] {
  const byMonth = new Map(revenue.map((r) => [r.month, r.revenue]));
  return chartMonths(choice).map((m) => ({ month: monthName(m), revenue: (byMonth.get(twoDigitMonth(m)) ?? 0) / 100 }));
}

export interface CategoryRow {
  category: string;
  /** Euros. */
  total: number;
  colour: string;
}

export function categoryRows(categories: readonly ExpenseByCategory[]): CategoryRow[] {
  return categories.map((c, i) => ({ category: c.category, total: c.total / 100, colour: CATEGORY_PALETTE[i % CATEGORY_PALETTE.length] }));
}

/** Revenue, expenses and their difference, in cents. */
export function reportTotals(rows: readonly ChartRow[], categories: readonly CategoryRow[]) {
  const toCents = (euros: number) => Math.round(euros * 100);
  const revenue = toCents(rows.reduce((sum, r) => sum + r.revenue, 0));
  const expenses = toCents(categories.reduce((sum, c) => sum + c.total, 0));
  return { revenue, expenses, profit: revenue - expenses };
}

/** The titles of the revenue card and the chart for the period shown. */
export function reportTitles(choice: PeriodChoice, year: number): { card: string; chart: string } {
  const suffix = ' (op betaaldatum, excl. BTW)';
  if (choice.type === 'quarter' && choice.quarter !== null) {
    return { card: `Omzet Q${choice.quarter} ${year}`, chart: `Omzet Kwartaal ${choice.quarter} ${year}${suffix}` };
  }
  if (choice.type === 'month' && choice.month !== null) {
    const name = monthName(choice.month);
    return { card: `Omzet ${name} ${year}`, chart: `Omzet ${name} ${year}${suffix}` };
  }
  return { card: `Totale Omzet ${year}`, chart: `Maandelijkse Omzet ${year}${suffix}` };
}

/** The tooltip's amount: euros with two decimals and a decimal point. */
export const tooltipEuros = (euros: number) => `€${euros.toFixed(2)}`;
