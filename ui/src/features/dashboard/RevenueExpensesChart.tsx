import { Area, AreaChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { Card } from '../../components/Card';
import { chartAxisTick, themeColor } from '../../lib/figureCharts';
import { formatCompactCurrency, formatCurrency, NOT_LOADED_TEXT } from '../../lib/format';
import { hasChartData, type ChartPoint } from './dashboardFigures';

const SERIES = [
  { key: 'revenue', name: 'Omzet', colour: themeColor('accent-primary'), opacity: 0.35 },
  { key: 'expenses', name: 'Uitgaven', colour: themeColor('danger'), opacity: 0.25 },
] as const;

interface TooltipProps {
  active?: boolean;
  label?: string | number;
  payload?: readonly { payload?: ChartPoint }[];
}

function ChartTooltip({ active, label, payload }: TooltipProps) {
  const point = payload?.[0]?.payload;
  if (!active || !point) return null;
  const balance = point.revenue - point.expenses;
  return (
    <div className="rounded-lg border border-border bg-surface px-3 py-2 text-sm shadow-md">
      <p className="mb-1 font-semibold text-text-primary">{label}</p>
      {SERIES.map((s) => (
        <p key={s.key} className="flex items-center gap-2 text-text-secondary">
          <span className="inline-block h-2 w-2 rounded-full" style={{ background: s.colour }} />
          {s.name}
          <span className="ml-auto pl-4 text-text-primary">{formatCurrency(point[s.key])}</span>
        </p>
      ))}
      <div className="mt-1 flex border-t border-border pt-1">
        <span className="text-text-secondary">Saldo</span>
        <span className={`ml-auto pl-4 font-medium ${balance >= 0 ? 'text-accent-primary' : 'text-danger'}`}>{formatCurrency(balance)}</span>
      </div>
    </div>
  );
}

/** `points` is null when the figures did not load. */
export function RevenueExpensesChart({ points }: { points: ChartPoint[] | null }) {
  return (
    <Card>
      <h2 className="font-semibold text-text-primary">Omzet &amp; Uitgaven</h2>
      <p className="mb-4 text-sm text-text-secondary">Laatste 12 maanden</p>
      {points === null ? (
        <div className="flex h-[300px] items-center justify-center text-sm text-danger">{NOT_LOADED_TEXT}</div>
      ) : !hasChartData(points) ? (
        <div className="flex h-[300px] items-center justify-center text-sm text-text-muted">
          Nog geen omzet of uitgaven in de laatste 12 maanden
        </div>
      ) : (
        <div className="h-[300px] w-full">
          <ResponsiveContainer width="100%" height={300}>
            <AreaChart data={points} margin={{ top: 8, right: 8, left: 0, bottom: 0 }}>
              <defs>
                {SERIES.map((s) => (
                  <linearGradient key={s.key} id={`dashboard-${s.key}`} x1="0" y1="0" x2="0" y2="1">
                    <stop offset="0%" stopColor={s.colour} stopOpacity={s.opacity} />
                    <stop offset="100%" stopColor={s.colour} stopOpacity={0} />
                  </linearGradient>
                ))}
              </defs>
              <CartesianGrid strokeDasharray="3 3" vertical={false} stroke={themeColor('border')} />
              <XAxis dataKey="month" tick={chartAxisTick} tickLine={false} axisLine={false} />
              <YAxis width={56} tick={chartAxisTick} tickLine={false} axisLine={false} tickFormatter={(v: number) => formatCompactCurrency(v / 100)} />
              <Tooltip content={<ChartTooltip />} cursor={{ stroke: themeColor('border') }} />
              <Legend iconType="circle" />
              {SERIES.map((s) => (
                <Area
                  key={s.key}
                  type="linear"
                  isAnimationActive={false}
                  dataKey={s.key}
                  name={s.name}
                  stroke={s.colour}
                  strokeWidth={2}
                  fill={`url(#dashboard-${s.key})`}
                  dot={{ r: 3, strokeWidth: 2, fill: themeColor('surface') }}
                  activeDot={{ r: 5, strokeWidth: 2, fill: themeColor('surface') }}
                />
              ))}
            </AreaChart>
          </ResponsiveContainer>
        </div>
      )}
    </Card>
  );
}
