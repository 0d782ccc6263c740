import { CircleAlert, CircleCheck, Info, TriangleAlert } from 'lucide-react';
import type { ReactNode } from 'react';

export type AlertVariant = 'error' | 'warning' | 'success' | 'info';

const variantClasses: Record<AlertVariant, string> = {
  error: 'bg-danger/10 border-danger/30 text-danger',
  warning: 'bg-warning/10 border-warning/30 text-warning',
  success: 'bg-success/10 border-success/30 text-success',
  info: 'bg-accent-primary/10 border-accent-primary/30 text-accent-primary',
};

const variantIcons: Record<AlertVariant, ReactNode> = {
  error: <CircleAlert size={18} />,
  warning: <TriangleAlert size={18} />,
  success: <CircleCheck size={18} />,
  info: <Info size={18} />,
};

interface AlertBannerProps {
  variant?: AlertVariant;
  children: ReactNode;
  onDismiss?: () => void;
}

export function AlertBanner({ variant = 'info', children, onDismiss }: AlertBannerProps) {
  return (
    <div
      role={variant === 'error' ? 'alert' : 'status'}
      className={`flex items-start gap-3 rounded-lg border px-4 py-3 text-sm ${variantClasses[variant]}`}
    >
      <span className="mt-0.5 shrink-0">{variantIcons[variant]}</span>
      <div className="min-w-0 flex-1 text-text-primary">{children}</div>
      {onDismiss && (
        <button type="button" aria-label="Sluiten" title="Sluiten" onClick={onDismiss} className="shrink-0 leading-none opacity-70 hover:opacity-100">
          ×
        </button>
      )}
    </div>
  );
}
