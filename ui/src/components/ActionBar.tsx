import { ArrowLeft } from 'lucide-react';
import type { ReactNode } from 'react';
import { onPress, useOneAtATime, type RunOnce } from '../lib/oneAtATime';

export interface ActionBarAction {
  id: string;
  label: string;
  icon?: ReactNode;
  /** A promise it returns holds the button: clicks until it settles do nothing. */
  onClick?: () => unknown;
  primary?: boolean;
  variant?: string;
  align?: string;
  disabled?: boolean;
  disabledReason?: string;
  tooltip?: string;
  loading?: boolean;
  loadingLabel?: string;
}

/** Only the button's own `disabled` shows the reason; loading or a busy bar keeps the normal tooltip. */
export function actionTooltip(action: ActionBarAction): string {
  if (action.disabled) return action.disabledReason ?? action.tooltip ?? action.label;
  return action.tooltip ?? action.label;
}

export function actionDisabled(action: ActionBarAction, busy: boolean): boolean {
  return !!action.disabled || !!action.loading || busy;
}

export function actionText(action: ActionBarAction): string {
  return action.loading ? (action.loadingLabel ?? '...') : action.label;
}

function actionClass(action: ActionBarAction): string {
  const base = 'text-sm py-1.5 px-3 disabled:cursor-not-allowed disabled:opacity-50';
  if (action.primary) return `btn-primary ${base}`;
  if (action.variant === 'success') return `btn-secondary ${base} text-success`;
  if (action.variant === 'danger') return `btn-secondary ${base} text-danger hover:bg-danger/5`;
  return `btn-secondary ${base}`;
}

function ActionButton({ action, busy, once }: { action: ActionBarAction; busy: boolean; once: RunOnce }) {
  return (
    <button
      type="button"
      className={actionClass(action)}
      disabled={actionDisabled(action, busy)}
      aria-label={action.label}
      title={actionTooltip(action)}
      onClick={onPress(() => once(action.id, () => action.onClick?.()))}
    >
      {action.icon}
      {actionText(action)}
    </button>
  );
}

interface ActionBarProps {
  actions: ActionBarAction[];
  busy?: boolean;
  /** Held like an action while a promise it returns is pending (it may ask first). */
  onBack?: () => unknown;
  backLabel?: string;
}

export function ActionBar({ actions, busy = false, onBack, backLabel = 'Terug' }: ActionBarProps) {
  const left = actions.filter((a) => a.align !== 'right');
  const right = actions.filter((a) => a.align === 'right');
  const once = useOneAtATime();
  return (
    <div className="flex flex-wrap items-center gap-2 border-b border-border bg-surface px-4 py-2">
      {onBack && (
        <>
          <button
            type="button"
            className="btn-secondary px-3 py-1.5 text-sm"
            aria-label={backLabel}
            title={backLabel}
            onClick={onPress(() => once('back', onBack))}
          >
            <ArrowLeft size={16} />
            {backLabel}
          </button>
          <div aria-hidden="true" className="mx-1 h-6 w-px bg-border" />
        </>
      )}
      {left.map((a) => (
        <ActionButton key={a.id} action={a} busy={busy} once={once} />
      ))}
      {right.length > 0 && (
        <div className="ml-auto flex flex-wrap items-center gap-2">
          {right.map((a) => (
            <ActionButton key={a.id} action={a} busy={busy} once={once} />
          ))}
        </div>
      )}
    </div>
  );
}
