import { createContext, useContext } from 'react';

export type ToastVariant = 'error' | 'warning' | 'success' | 'info';

export interface ToastAction {
  label: string;
  /** Returning false keeps the toast open. */
  onClick: () => unknown;
}

export interface ToastInput {
  message: string;
  variant?: ToastVariant;
  actions?: ToastAction[];
  durationMs?: number;
}

export type ShowToast = (toast: ToastInput) => void;

/** How long a toast stays: longer when the user may want to act on it. */
export function toastDuration(toast: ToastInput): number {
  return toast.durationMs ?? (toast.actions && toast.actions.length > 0 ? 10_000 : 6_000);
}

export const ToastContext = createContext<ShowToast | null>(null);

export function useToast(): ShowToast {
  const show = useContext(ToastContext);
  if (!show) throw new Error('useToast must be used within a ToastProvider');
  return show;
}
