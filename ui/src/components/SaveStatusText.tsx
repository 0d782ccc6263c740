import { CircleCheck, TriangleAlert } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

/** A save's outcome; a failure carries its reason when the page can name one. */
export type SaveStatus = { outcome: 'success' } | { outcome: 'error'; reason: string | null } | null;

const SHOWN_MS = 3000;

/**
 * The outcome of the last save, shown for three seconds. `clear` hides it
 * at the start of a new attempt; the timer ends with the screen.
 */
export function useSaveStatus() {
  const [status, setStatus] = useState<SaveStatus>(null);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const show = useCallback((outcome: 'success' | 'error', reason: string | null = null) => {
    setStatus(outcome === 'success' ? { outcome } : { outcome, reason });
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setStatus(null), SHOWN_MS);
  }, []);
  const clear = useCallback(() => setStatus(null), []);
  return { status, show, clear };
}

/** "Opgeslagen" or "Fout bij opslaan" (with its reason) beside a screen's save button. */
export function SaveStatusText({ status }: { status: SaveStatus }) {
  if (status?.outcome === 'success')
    return (
      <span role="status" className="flex items-center gap-1 text-sm text-success">
        <CircleCheck size={16} /> Opgeslagen
      </span>
    );
  if (status?.outcome === 'error')
    return (
      <span role="status" className="flex items-center gap-1 text-sm text-danger">
        <TriangleAlert size={16} /> {status.reason ? `Fout bij opslaan: ${status.reason}` : 'Fout bij opslaan'}
      </span>
    );
  return null;
}
