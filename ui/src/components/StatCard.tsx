import type { ReactNode } from 'react';
import { Card } from './Card';

export type Trend = 'up' | 'down' | 'neutral';

const trendClasses: Record<Trend, string> = {
  up: 'text-success',
  down: 'text-danger',
  neutral: 'text-text-muted',
};

interface StatCardProps {
  title: string;
  value: ReactNode;
  change?: ReactNode;
  trend?: Trend;
  icon?: ReactNode;
  /** Background and colour of the icon's tile; the accent by default. */
  iconTone?: string;
}

export function StatCard({ title, value, change, trend = 'neutral', icon, iconTone = 'bg-accent-primary/10 text-accent-primary' }: StatCardProps) {
  return (
    <Card>
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <p className="text-sm text-text-secondary">{title}</p>
          <p className="mt-2 text-2xl font-semibold text-text-primary">{value}</p>
          {change !== undefined && <p className={`mt-1 text-sm ${trendClasses[trend]}`}>{change}</p>}
        </div>
        {icon && <div className={`shrink-0 rounded-lg p-3 ${iconTone}`}>{icon}</div>}
      </div>
    </Card>
  );
}
