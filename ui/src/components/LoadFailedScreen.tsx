import { ActionBar } from './ActionBar';
import { AlertBanner } from './AlertBanner';

/** The editors' text for a record that could not be read. */
export const LOAD_FAILED = 'Laden mislukt. Probeer opnieuw.';

interface LoadFailedScreenProps {
  /** The front screen's name, for its test id. */
  screen: string;
  title: string;
  message?: string;
  onBack: () => unknown;
}

/**
 * An editor whose record could not be read: the failure and "Terug", and no
 * form, so nothing can be saved over the stored record from a guess.
 */
export function LoadFailedScreen({ screen, title, message = LOAD_FAILED, onBack }: LoadFailedScreenProps) {
  return (
    <div data-testid={`front-${screen}`} className="flex h-screen flex-col bg-bg">
      <ActionBar actions={[]} onBack={onBack} />
      <div className="mx-auto flex w-full max-w-5xl flex-col gap-6 p-6">
        <h1 className="text-2xl font-semibold text-text-primary">{title}</h1>
        <AlertBanner variant="error">{message}</AlertBanner>
      </div>
    </div>
  );
}
