import { CircleAlert, CircleCheck, Info, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { ABOVE_DIALOGS } from '../components/ModalDialog';
import { toastDuration, ToastContext, type ShowToast, type ToastAction, type ToastInput, type ToastVariant } from '../lib/toast';

interface ToastEntry extends ToastInput {
  id: number;
}

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<ToastEntry[]>([]);
  const counter = useRef(0);

  const show = useCallback<ShowToast>((toast) => {
    counter.current += 1;
    const id = counter.current;
    setToasts((list) => [...list, { ...toast, id }]);
  }, []);
  const dismiss = useCallback((id: number) => setToasts((list) => list.filter((t) => t.id !== id)), []);

  return (
    <ToastContext.Provider value={show}>
      {children}
      <div
        {...{ [ABOVE_DIALOGS]: '' }}
        aria-live="polite"
        className="pointer-events-none fixed right-4 bottom-16 left-4 z-[100] flex flex-col items-end gap-2"
      >
        {toasts.map((t) => (
          <ToastItem key={t.id} toast={t} onDismiss={() => dismiss(t.id)} />
        ))}
      </div>
    </ToastContext.Provider>
  );
}

const variantClasses: Record<ToastVariant, string> = {
  error: 'border-danger/40 bg-danger/10 text-danger',
  warning: 'border-warning/40 bg-warning/10 text-warning',
  success: 'border-success/40 bg-success/10 text-success',
  info: 'border-accent-primary/40 bg-accent-primary/10 text-accent-primary',
};

function ToastIcon({ variant }: { variant: ToastVariant }) {
  if (variant === 'success') return <CircleCheck size={18} />;
  if (variant === 'info') return <Info size={18} />;
  return <CircleAlert size={18} />;
}

function ToastItem({ toast, onDismiss }: { toast: ToastEntry; onDismiss: () => void }) {
  const variant = toast.variant ?? 'info';
  const [hovered, setHovered] = useState(false);
  const [running, setRunning] = useState(false);
  const paused = hovered || running;
  const duration = toastDuration(toast);
  // The provider hands a fresh callback on every render; the timer must not restart for that.
  const dismissRef = useRef(onDismiss);
  dismissRef.current = onDismiss;

  useEffect(() => {
    if (paused) return;
    const timer = window.setTimeout(() => dismissRef.current(), duration);
    return () => window.clearTimeout(timer);
  }, [paused, duration]);

  const runAction = async (action: ToastAction) => {
    setRunning(true);
    let keepOpen = false;
    try {
      keepOpen = (await action.onClick()) === false;
    } finally {
      setRunning(false);
    }
    if (!keepOpen) onDismiss();
  };

  return (
    <div
      role={variant === 'error' ? 'alert' : 'status'}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      className="pointer-events-auto w-full max-w-[min(28rem,calc(100vw-2rem))] rounded-lg bg-surface shadow-lg"
    >
      <div className={`flex items-start gap-3 rounded-lg border px-4 py-3 text-sm ${variantClasses[variant]}`}>
      <span className="mt-0.5 shrink-0">
        <ToastIcon variant={variant} />
      </span>
      <div className="min-w-0 flex-1">
        <p className="break-words text-text-primary">{toast.message}</p>
        {toast.actions && toast.actions.length > 0 && (
          <div className="mt-2 flex flex-wrap gap-3">
            {toast.actions.map((action) => (
              <button
                key={action.label}
                type="button"
                disabled={running}
                onClick={() => void runAction(action)}
                className="font-semibold underline disabled:opacity-60"
              >
                {action.label}
              </button>
            ))}
          </div>
        )}
      </div>
      <button type="button" aria-label="Sluiten" title="Sluiten" onClick={onDismiss} className="shrink-0 opacity-70 hover:opacity-100">
        <X size={16} />
      </button>
      </div>
    </div>
  );
}
