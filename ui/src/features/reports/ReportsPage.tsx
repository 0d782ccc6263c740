import { Receipt, TrendingDown, TrendingUp } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Bar, BarChart, CartesianGrid, Cell, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { StatCard } from '../../components/StatCard';
import {
  getAvailableMonths,
  getAvailableQuarters,
  getAvailableYears,
  getExpensesByCategory,
  getMonthlyRevenue,
} from '../../lib/commands';
import { chartAxisTick, themeColor } from '../../lib/figureCharts';
import { formatCompactCurrency, formatCurrency, NOT_LOADED, NOT_LOADED_TEXT } from '../../lib/format';
import { useShownRound } from '../../lib/screenShown';
import type { ExpenseByCategory, MonthlyRevenue } from '../../lib/types';
import {
  categoryRows,
  chartRows,
  monthName,
  quarterName,
  reportTitles,
  reportTotals,
  settlePeriod,
  tooltipEuros,
  type PeriodChoice,
  type PeriodType,
} from './reportFigures';

export function ReportsPage() {
  const [year, setYear] = useState(() => new Date().getFullYear());
  const [choice, setChoice] = useState<PeriodChoice>({ type: 'all', quarter: null, month: null });
  const [years, setYears] = useState<number[]>([]);
  const [quarters, setQuarters] = useState<number[]>([]);
  const [months, setMonths] = useState<number[]>([]);
  const [revenue, setRevenue] = useState<MonthlyRevenue[]>([]);
  const [categories, setCategories] = useState<ExpenseByCategory[]>([]);
  // The period the figures on screen belong to; none until a load succeeded.
  const [shown, setShown] = useState<{ year: number; choice: PeriodChoice } | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const request = useRef(0);
  // A screen over the page may have stored what the figures count: the page
  // reads them again when it shows again, keeping the chosen period.
  const round = useShownRound();

  useEffect(() => {
    getAvailableYears()
      .then((answer) => {
        setYears(answer);
        if (answer.length > 0) setYear((y) => (answer.includes(y) ? y : answer[0]));
      })
      .catch((e) => console.error('Failed to load available years:', e));
  }, [round]);

  useEffect(() => {
    let live = true;
    Promise.all([getAvailableMonths(year), getAvailableQuarters(year)])
      .then(([m, q]) => {
        if (!live) return;
        setMonths(m);
        setQuarters(q);
      })
      .catch((e) => console.error('Failed to load available periods:', e));
    return () => {
      live = false;
    };
  }, [year, round]);

  // The period rule: a quarter or month the year has, else its first.
  const settled = settlePeriod(choice, quarters, months);
  useEffect(() => {
    if (settled.quarter !== choice.quarter || settled.month !== choice.month) setChoice(settled);
  }, [settled, choice.quarter, choice.month]);

  // Requests follow the settled period, so a change of type asks once.
  const { type, quarter, month } = settled;
  useEffect(() => {
    if ((type === 'quarter' && quarter === null) || (type === 'month' && month === null)) return;
    const id = ++request.current;
    const q = type === 'quarter' ? quarter : null;
    const m = type === 'month' ? month : null;
    setLoading(true);
    setError(null);
    Promise.all([getMonthlyRevenue(year, q, m), getExpensesByCategory(year, q, m)])
      .then(([rev, cats]) => {
        if (id !== request.current) return;
        setRevenue(rev);
        setCategories(cats);
        setShown({ year, choice: { type, quarter, month } });
      })
      .catch((e) => {
        if (id !== request.current) return;
        console.error('Failed to load reports:', e);
        setError('Kon rapportagegegevens niet laden. Probeer het opnieuw.');
      })
      .finally(() => id === request.current && setLoading(false));
  }, [year, type, quarter, month, round]);

  const shownChoice = shown?.choice ?? choice;
  const rows = useMemo(() => chartRows(revenue, shownChoice), [revenue, shownChoice]);
  const cats = useMemo(() => categoryRows(categories), [categories]);
  const totals = reportTotals(rows, cats);
  const titles = reportTitles(shownChoice, shown?.year ?? year);
  const loss = totals.profit < 0;
  // Without any figures loaded a failure shows as such, not as a year of zeros.
  const missing = shown === null && error !== null;
  const amount = (cents: number) => (missing ? NOT_LOADED : formatCurrency(cents));

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold text-text-primary">Rapporten</h1>
          <p className="mt-1 text-sm text-text-secondary">Financiële overzichten en analyses</p>
        </div>
        <div className="flex flex-wrap gap-3">
          <select aria-label="Jaar" className="min-w-[7rem] pl-3 pr-9" value={year} onChange={(e) => setYear(Number(e.target.value))}>
            {(years.length > 0 ? years : [year]).map((y) => (
              <option key={y} value={y}>{y}</option>
            ))}
          </select>
          <select aria-label="Periode" className="min-w-[7rem] pl-3 pr-9" value={type}
            onChange={(e) => setChoice((c) => ({ ...c, type: e.target.value as PeriodType }))}>
            <option value="all">Alle perioden</option>
            <option value="quarter">Kwartaal</option>
            <option value="month">Maand</option>
          </select>
          {type === 'quarter' && (
            <PeriodSelect label="Kwartaal" value={quarter} available={quarters} name={quarterName}
              empty="Selecteer kwartaal" none="Geen kwartalen beschikbaar" onChange={(q) => setChoice((c) => ({ ...c, quarter: q }))} />
          )}
          {type === 'month' && (
            <PeriodSelect label="Maand" value={month} available={months} name={monthName}
              empty="Selecteer maand" none="Geen maanden beschikbaar" onChange={(m) => setChoice((c) => ({ ...c, month: m }))} />
          )}
        </div>
      </div>

      {error && <AlertBanner variant="error">{error}</AlertBanner>}

      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <StatCard title={titles.card} value={amount(totals.revenue)} icon={<TrendingUp size={20} />} iconTone="bg-success/10 text-success" />
        <StatCard title="Totale Uitgaven" value={amount(totals.expenses)} icon={<Receipt size={20} />} iconTone="bg-danger/10 text-danger" />
        <StatCard
          title="Winst/Verlies"
          value={<span className={loss ? 'text-danger' : 'text-success'}>{amount(totals.profit)}</span>}
          icon={loss ? <TrendingDown size={20} /> : <TrendingUp size={20} />}
          iconTone={loss ? 'bg-danger/10 text-danger' : undefined}
        />
      </div>

      <Card>
        <h2 className="mb-4 font-semibold text-text-primary">{titles.chart}</h2>
        {loading ? (
          <p className="text-text-secondary">Laden...</p>
        ) : missing ? (
          <p className="text-danger">{NOT_LOADED_TEXT}</p>
        ) : (
          <ResponsiveContainer width="100%" height={300}>
            <BarChart data={rows}>
              <CartesianGrid strokeDasharray="3 3" stroke="#e5e7eb" />
              <XAxis dataKey="month" tick={chartAxisTick} />
              <YAxis tick={chartAxisTick} tickFormatter={(v: number) => formatCompactCurrency(v)} />
              <Tooltip formatter={(v) => [tooltipEuros(Number(v)), 'Omzet']} />
              <Bar isAnimationActive={false} dataKey="revenue" name="Omzet" fill={themeColor('accent-primary')} radius={[8, 8, 0, 0]} />
            </BarChart>
          </ResponsiveContainer>
        )}
      </Card>

      <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
        <Card>
          <h2 className="mb-4 font-semibold text-text-primary">Uitgaven per Categorie (op betaaldatum)</h2>
          {loading ? (
            <p className="text-text-secondary">Laden...</p>
          ) : missing ? (
            <p className="text-danger">{NOT_LOADED_TEXT}</p>
          ) : cats.length === 0 ? (
            <p className="text-text-muted">Geen data voor dit jaar</p>
          ) : (
            // Slice labels may reach past the drawing into the card's padding.
            <ResponsiveContainer width="100%" height={300} className="text-xs [&_.recharts-surface]:overflow-visible">
              <PieChart>
                <Pie isAnimationActive={false} data={cats} dataKey="total" nameKey="category" cx="50%" cy="50%" outerRadius={100}
                  label={({ name, percent }) => `${name} ${Math.round((percent ?? 0) * 100)}%`}>
                  {cats.map((c) => (
                    <Cell key={c.category} fill={c.colour} />
                  ))}
                </Pie>
                <Tooltip formatter={(v) => tooltipEuros(Number(v))} />
              </PieChart>
            </ResponsiveContainer>
          )}
        </Card>
        <Card>
          <h2 className="mb-4 font-semibold text-text-primary">Categorie Details</h2>
          {missing ? (
            <p className="text-danger">{NOT_LOADED_TEXT}</p>
          ) : cats.length === 0 ? (
            <p className="text-text-muted">Geen uitgaven gevonden</p>
          ) : (
            <ul className="space-y-2">
              {cats.map((c) => (
                <li key={c.category} className="flex items-center justify-between gap-3 text-sm">
                  <span className="flex min-w-0 items-center gap-2">
                    <span className="h-3 w-3 shrink-0 rounded-sm" style={{ background: c.colour }} />
                    <span className="truncate text-text-primary">{c.category}</span>
                  </span>
                  <span className="shrink-0 font-medium text-text-primary">{formatCurrency(Math.round(c.total * 100))}</span>
                </li>
              ))}
            </ul>
          )}
        </Card>
      </div>
    </div>
  );
}

function PeriodSelect({ label, value, available, name, empty, none, onChange }: {
  label: string;
  value: number | null;
  available: number[];
  name: (n: number) => string;
  empty: string;
  none: string;
  onChange: (value: number | null) => void;
}) {
  return (
    <select aria-label={label} className="min-w-[7rem] pl-3 pr-9" value={value ?? ''} disabled={available.length === 0}
      onChange={(e) => onChange(e.target.value === '' ? null : Number(e.target.value))}>
      <option value="">{available.length === 0 ? none : empty}</option>
      {available.map((n) => (
        <option key={n} value={n}>{name(n)}</option>
      ))}
    </select>
  );
}
