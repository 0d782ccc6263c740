import '@fontsource/inter/latin-300.css';
import '@fontsource/inter/latin-400.css';
import '@fontsource/inter/latin-500.css';
import '@fontsource/inter/latin-600.css';
import '@fontsource/inter/latin-700.css';
import './index.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { ErrorBoundary } from './app/ErrorBoundary';
import { installKeyGuards } from './app/keyGuards';
import { followInput } from './lib/keyboardFocus';
import { applyTheme, storedTheme } from './lib/theme';
import { recordCrash, rejectionCrashMessage } from './lib/telemetry';

// Errors outside rendering are reported too; they leave the screen as it is.
window.addEventListener('error', (event) => recordCrash(`window.onerror: ${event.message}`));
window.addEventListener('unhandledrejection', (event) => recordCrash(rejectionCrashMessage(event.reason)));

// On every screen, onboarding too: whether the user works by keyboard (every key counts, a
// stopped one too), a held key presses once, and a covered screen takes no key.
followInput();
installKeyGuards();

// The stored theme replaces the page's initial class before the first paint.
applyTheme(storedTheme());

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
    </StrictMode>,
  );
}
