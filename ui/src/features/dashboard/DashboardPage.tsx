import { CreditCard, FileText, TrendingUp } from 'lucide-react';
import { lazy, Suspense, useEffect, useState } from 'react';
import { Card } from '../../components/Card';
import { StatCard } from '../../components/StatCard';
import { getCompany, getDashboardStats, getInvoices, getMonthlyExpenses, getMonthlyRevenueForYear } from '../../lib/commands';
import { formatCurrency } from '../../lib/format';
import type { PageProps } from '../../lib/navigation';
import type { DashboardStats, Invoice } from '../../lib/types';
import { chartPoints, recentInvoices, type ChartPoint } from './dashboardFigures';
import { RecentInvoices } from './RecentInvoices';

// The chart library is most of the page's code, so it comes with the first chart, not with the frame.
const RevenueExpensesChart = lazy(async () => ({ default: (await import('./RevenueExpensesChart')).RevenueExpensesChart }));

export function DashboardPage({ dispatch }: PageProps) {
  const [stats, setStats] = useState<DashboardStats | null>(null);
  const [recent, setRecent] = useState<Invoice[]>([]);
  const [points, setPoints] = useState<ChartPoint[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    const now = new Date();
    const year = now.getFullYear();
    (async () => {
      try {
        // The statistics need the company's id only, so they are asked as soon
        // as it is known, while the larger answers are still on their way.
        const company = getCompany();
        const statistics = company.then((c) => getDashboardStats(c.id));
        statistics.catch(() => {});
        const [invoices, revenue, revenueLast, expenses, expensesLast] = await Promise.all([
          getInvoices(),
          getMonthlyRevenueForYear(year),
          getMonthlyRevenueForYear(year - 1),
          getMonthlyExpenses(year),
          getMonthlyExpenses(year - 1),
          company,
        ]);
        if (!live) return;
        setRecent(recentInvoices(invoices));
        setPoints(chartPoints(year, now.getMonth() + 1, { thisYear: revenue, lastYear: revenueLast }, { thisYear: expenses, lastYear: expensesLast }));
        const answer = await statistics;
        if (live) setStats(answer);
      } catch (e) {
        console.error('Failed to load dashboard:', e);
      } finally {
        if (live) setLoading(false);
      }
    })();
    return () => {
      live = false;
    };
  }, []);

  if (loading) return <p className="text-text-secondary">Laden...</p>;

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-bold text-text-primary">Dashboard</h1>
        <p className="mt-1 text-sm text-text-secondary">Overzicht van je financiële status</p>
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-3">
        <StatCard title="Openstaande Facturen" value={formatCurrency(stats?.outstanding_invoices ?? 0)} icon={<FileText size={20} />} />
        <StatCard title="Omzet deze Maand" value={formatCurrency(stats?.revenue_this_month ?? 0)} change="excl. BTW" icon={<TrendingUp size={20} />} />
        <StatCard title="Uitgaven deze Maand" value={formatCurrency(stats?.expenses_this_month ?? 0)} change="excl. BTW" icon={<CreditCard size={20} />} />
      </div>
      <div className="grid grid-cols-1 gap-6 lg:grid-cols-3">
        <div className="lg:col-span-2">
          <Suspense
            fallback={
              <Card>
                <p className="text-text-secondary">Laden...</p>
              </Card>
            }
          >
            <RevenueExpensesChart points={points} />
          </Suspense>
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
