import type { ReactNode } from 'react';
import type { BadgeTone } from '../lib/vocab';

const toneClasses: Record<BadgeTone, string> = {
  neutral: 'bg-text-muted/15 text-text-secondary',
  info: 'bg-accent-primary/10 text-accent-primary',
  success: 'bg-success/15 text-success',
  warning: 'bg-warning/15 text-warning',
  danger: 'bg-danger/15 text-danger',
  purple: 'bg-purple-500/15 text-purple-600 dark:text-purple-300',
};

interface BadgeProps {
  tone?: BadgeTone;
  size?: 'md' | 'sm';
  icon?: ReactNode;
  children: ReactNode;
}

export function Badge({ tone = 'neutral', size = 'md', icon, children }: BadgeProps) {
  const sizing = size === 'sm' ? 'px-1.5 py-0.5 text-[0.6875rem]' : 'px-2.5 py-0.5 text-xs';
  return (
    <span className={`inline-flex items-center gap-1 rounded-full font-medium whitespace-nowrap ${sizing} ${toneClasses[tone]}`}>
      {icon}
      {children}
    </span>
  );
}
