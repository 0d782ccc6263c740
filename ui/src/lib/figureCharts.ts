// Shared by the dashboard's and the reports page's charts.

export type ChartToken = 'accent-primary' | 'danger' | 'success' | 'border' | 'surface' | 'text-muted' | 'text-secondary';

/** A theme colour for a chart's SVG, so the chart follows a change of theme without redrawing. */
export function themeColor(token: ChartToken, alpha?: number): string {
  return alpha === undefined ? `rgb(var(--${token}))` : `rgb(var(--${token}) / ${alpha})`;
}

/** A month number as the report commands write it: "01" to "12". */
export function twoDigitMonth(month: number): string {
  return String(month).padStart(2, '0');
}

export const chartAxisTick = { fontSize: 12, fill: themeColor('text-secondary') } as const;
