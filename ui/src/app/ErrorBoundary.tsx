import { Component, type ErrorInfo, type ReactNode } from 'react';
import { reloadPage } from '../lib/appInfo';
import { recordCrash, renderCrashMessage } from '../lib/telemetry';

interface State {
  failed: boolean;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error('[App] Render error:', error, info.componentStack);
    recordCrash(renderCrashMessage(error));
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="flex min-h-screen flex-col items-center justify-center gap-3 bg-bg p-6 text-center">
        <h1 className="text-xl font-semibold text-text-primary">Er is iets misgegaan</h1>
        <p className="text-text-secondary">Herstart de applicatie om verder te gaan.</p>
        <button type="button" className="btn-primary mt-2" onClick={reloadPage}>
          Opnieuw laden
        </button>
      </div>
    );
  }
}
