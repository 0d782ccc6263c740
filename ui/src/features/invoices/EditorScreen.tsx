import type { ReactNode } from 'react';
import { ActionBar, type ActionBarAction } from '../../components/ActionBar';
import { AlertBanner } from '../../components/AlertBanner';
import { FrontLoading } from '../../components/FrontLoading';
import { LoadFailedScreen } from '../../components/LoadFailedScreen';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';

interface EditorScreenProps {
  screen: 'invoice_editor' | 'credit_note_editor';
  loading: boolean;
  /** The last load failed: only the failure and "Terug" are shown. */
  failed: boolean;
  actions: ActionBarAction[];
  busy: boolean;
  onBack: () => unknown;
  title: string;
  error: string | null;
  onDismissError: () => void;
  children: ReactNode;
}

/** The frame of the invoice and credit-note editors: "Laden..." until loaded, then the bar, the title and the error. */
export function EditorScreen({ screen, loading, failed, actions, busy, onBack, title, error, onDismissError, children }: EditorScreenProps) {
  if (loading) return <FrontLoading screen={screen} />;
  if (failed) return <LoadFailedScreen screen={screen} title={title} onBack={onBack} />;
  return (
    <div data-testid={`front-${screen}`} className="flex h-screen flex-col bg-bg">
      <ActionBar actions={actions} busy={busy} onBack={onBack} />
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto flex max-w-5xl flex-col gap-6 p-6">
          <h1 className="text-2xl font-semibold text-text-primary">{title}</h1>
          {error && (
            <AlertBanner variant="error" onDismiss={onDismissError}>
              {error}
            </AlertBanner>
          )}
          {children}
        </div>
      </div>
    </div>
  );
}

/** The document this one came from, with a button that opens it. */
export function LinkedDocumentBanner({ tint, children, openLabel, onOpen }: { tint: string; children: ReactNode; openLabel: string; onOpen: () => unknown }) {
  const once = useOneAtATime();
  return (
    <div className={`flex items-center justify-between gap-4 rounded-lg border px-4 py-3 text-sm text-text-primary ${tint}`}>
      <span>{children}</span>
      <button type="button" className="btn-secondary px-3 py-1.5 text-sm" onClick={onPress(() => once('open', onOpen))}>
        {openLabel}
      </button>
    </div>
  );
}
