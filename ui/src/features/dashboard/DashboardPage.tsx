import { CreditCard, FileText, TrendingUp } from 'lucide-react';
import { Suspense, useEffect, useState } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { StatCard } from '../../components/StatCard';
import { getCompany, getDashboardStats, getInvoices, getMonthlyExpenses, getMonthlyRevenueForYear } from '../../lib/commands';
import { formatCurrency, NOT_LOADED } from '../../lib/format';
import { fetchedOnce, lazyDrawn } from '../../lib/lazyCode';
import type { PageProps } from '../../lib/navigation';
import { useShownRound } from '../../lib/screenShown';
import type { DashboardStats, Invoice } from '../../lib/types';
import { chartPoints, recentInvoices, type ChartPoint } from './dashboardFigures';
import { RecentInvoices } from './RecentInvoices';

// The chart library is most of the page's code, so it comes with the first
// chart, not with the frame; it is fetched as the page opens, beside its figures.
const chartCode = fetchedOnce(() => import('./RevenueExpensesChart'));
const RevenueExpensesChart = lazyDrawn(
  async () => (await chartCode.load()).RevenueExpensesChart,
  () => chartCode.now()?.RevenueExpensesChart,
);

export function DashboardPage({ dispatch }: PageProps) {
  const [stats, setStats] = useState<DashboardStats | null>(null);
  const [recent, setRecent] = useState<Invoice[] | null>(null);
  const [points, setPoints] = useState<ChartPoint[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [loading, setLoading] = useState(true);
  // A screen over the dashboard may have stored what its figures count: they
  // are read again when it shows again, the old ones standing meanwhile.
  const round = useShownRound();

  useEffect(() => {
    let live = true;
    let partFailed = false;
    const now = new Date();
    const year = now.getFullYear();
    chartCode.load().catch(() => {});
    // A failing part leaves the others standing; an answer that cannot be
    // shown fails its part like a refused request.
    const part = <T,>(request: Promise<T>): Promise<T | undefined> =>
      request.catch((e: unknown) => {
        console.error('Failed to load dashboard:', e);
        partFailed = true;
        return undefined;
      });
    void Promise.all([
      part(getCompany().then((c) => getDashboardStats(c.id))),
      part(getInvoices().then(recentInvoices)),
      part(
        Promise.all([getMonthlyRevenueForYear(year), getMonthlyRevenueForYear(year - 1), getMonthlyExpenses(year), getMonthlyExpenses(year - 1)]).then(
          ([revenue, revenueLast, expenses, expensesLast]) =>
            chartPoints(year, now.getMonth() + 1, { thisYear: revenue, lastYear: revenueLast }, { thisYear: expenses, lastYear: expensesLast }),
        ),
      ),
    ]).then(([newStats, newRecent, newPoints]) => {
      if (!live) return;
      // All parts are drawn together, once: the page shows "Laden..." until then anyway.
      if (newStats !== undefined) setStats(newStats);
      if (newRecent !== undefined) setRecent(newRecent);
      if (newPoints !== undefined) setPoints(newPoints);
      setFailed(partFailed);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [round]);

  const figure = (cents: number | undefined) => (cents === undefined ? NOT_LOADED : formatCurrency(cents));

  // The recent-invoices card is there from the start, hidden while the page
  // loads, so that its relations are asked beside the page's own figures.
  return (
    <div className="space-y-6">
      {loading ? (
        <p className="text-text-secondary">Laden...</p>
      ) : (
        <>
          <div>
            <h1 className="text-2xl font-bold text-text-primary">Dashboard</h1>
            <p className="mt-1 text-sm text-text-secondary">Overzicht van je financiële status</p>
          </div>
          {failed && <AlertBanner variant="error">Kon dashboardgegevens niet laden. Probeer het opnieuw.</AlertBanner>}
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-3">
            <StatCard title="Openstaande Facturen" value={figure(stats?.outstanding_invoices)} icon={<FileText size={20} />} />
            <StatCard title="Omzet deze Maand" value={figure(stats?.revenue_this_month)} change="excl. BTW" icon={<TrendingUp size={20} />} />
            <StatCard title="Uitgaven deze Maand" value={figure(stats?.expenses_this_month)} change="excl. BTW" icon={<CreditCard size={20} />} />
          </div>
        </>
      )}
      <div className="grid grid-cols-1 gap-6 lg:grid-cols-3" hidden={loading}>
        <div className="lg:col-span-2">
          {!loading && (
            <Suspense
              fallback={
                <Card>
                  <p className="text-text-secondary">Laden...</p>
                </Card>
              }
            >
              <RevenueExpensesChart points={points} />
            </Suspense>
          )}
        </div>
        <RecentInvoices
          invoices={recent}
          onOpenInvoice={(invoice) => dispatch({ type: 'open', screen: 'invoice_editor', record: invoice })}
          onNavigateToInvoices={() => dispatch({ type: 'navigate', page: 'invoices' })}
        />
      </div>
    </div>
  );
}
