import { describe, expect, test } from 'vitest';
import { categoryRows, chartRows, quarterName, reportTitles, reportTotals, settlePeriod, tooltipEuros } from './reportFigures';

describe('settlePeriod', () => {
  test.each([
    ['a quarter type picks the first available quarter', { type: 'quarter', quarter: null, month: 5 }, [2, 3], [], { type: 'quarter', quarter: 2, month: null }],
    ['an available quarter stays', { type: 'quarter', quarter: 3, month: null }, [2, 3], [], { type: 'quarter', quarter: 3, month: null }],
    ['a quarter the year lacks moves to its first', { type: 'quarter', quarter: 4, month: null }, [1], [], { type: 'quarter', quarter: 1, month: null }],
    ['no quarters: none', { type: 'quarter', quarter: 2, month: null }, [], [], { type: 'quarter', quarter: null, month: null }],
    ['a month type picks the first available month', { type: 'month', quarter: 2, month: null }, [], [3, 5], { type: 'month', quarter: null, month: 3 }],
    ['the whole year clears both', { type: 'all', quarter: 2, month: 3 }, [2], [3], { type: 'all', quarter: null, month: null }],
  ] as const)('%s', (_, choice, quarters, months, expected) => {
    expect(settlePeriod(choice, quarters, months)).toEqual(expected);
  });
});

describe('chart rows and totals', () => {
  const answer = [{ month: '03', revenue: 120050 }, { month: '05', revenue: 80000 }];

  test('the whole year shows twelve months, zeros where nothing was paid', () => {
    const rows = chartRows(answer, { type: 'all', quarter: null, month: null });
    expect(rows.map((r) => r.month)).toEqual(['Jan', 'Feb', 'Mrt', 'Apr', 'Mei', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dec']);
    expect(rows.filter((r) => r.revenue !== 0)).toEqual([{ month: 'Mrt', revenue: 1200.5 }, { month: 'Mei', revenue: 800 }]);
    expect(reportTotals(rows, categoryRows([{ category: 'Reiskosten', total: 250075 }]))).toEqual({ revenue: 200050, expenses: 250075, profit: -50025 });
  });

  test.each([
    [{ type: 'quarter', quarter: 2, month: null }, ['Apr', 'Mei', 'Jun']],
    [{ type: 'month', quarter: null, month: 5 }, ['Mei']],
    // A quarter type without a quarter keeps the whole year.
    [{ type: 'quarter', quarter: null, month: null }, ['Jan', 'Feb', 'Mrt', 'Apr', 'Mei', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dec']],
  ] as const)('%o shows %o', (choice, months) => {
    expect(chartRows(answer, choice).map((r) => r.month)).toEqual(months);
  });

  test('seven categories reuse the first colour', () => {
    const rows = categoryRows(Array.from({ length: 7 }, (_, i) => ({ category: `c${i}`, total: 100 })));
    expect(rows.map((r) => r.colour)).toEqual(['#0096c7', '#0077b6', '#023e8a', '#00b4d8', '#48cae4', '#90e0ef', '#0096c7']);
  });
});

test.each([
  [{ type: 'all', quarter: null, month: null }, 'Totale Omzet 2025', 'Maandelijkse Omzet 2025 (op betaaldatum, excl. BTW)'],
  [{ type: 'quarter', quarter: 3, month: null }, 'Omzet Q3 2025', 'Omzet Kwartaal 3 2025 (op betaaldatum, excl. BTW)'],
  [{ type: 'month', quarter: null, month: 3 }, 'Omzet Mrt 2025', 'Omzet Mrt 2025 (op betaaldatum, excl. BTW)'],
  [{ type: 'quarter', quarter: null, month: null }, 'Totale Omzet 2025', 'Maandelijkse Omzet 2025 (op betaaldatum, excl. BTW)'],
] as const)('titles of %o', (choice, card, chart) => {
  expect(reportTitles(choice, 2025)).toEqual({ card, chart });
});

test('names and tooltip amounts', () => {
  expect([quarterName(1), quarterName(4), quarterName(7)]).toEqual(['Q1 (Jan - Mrt)', 'Q4 (Okt - Dec)', 'Q7']);
  expect(tooltipEuros(1234567 / 100)).toBe('€12345.67');
});
