import { useEffect, useRef, useState } from 'react';
import { FrontLoading } from '../../components/FrontLoading';
import { LoadFailedScreen } from '../../components/LoadFailedScreen';
import { asStored, isAsStored } from '../../lib/asStored';
import { getOfferte } from '../../lib/commands';
import type { FrontProps } from '../../lib/navigation';
import type { Offerte } from '../../lib/types';
import { useReopen } from '../../lib/unsavedChanges';
import { OfferteForm } from './OfferteForm';

interface Opening {
  offerte: Offerte | null;
  count: number;
  unsaved: { current: boolean };
  /** The form, or the quote still being read anew, or that read failed. */
  shows: 'form' | 'reading' | 'failed';
}

const opening = (offerte: Offerte | null, count: number): Opening => ({
  offerte,
  count,
  unsaved: { current: false },
  shows: isAsStored(offerte) ? 'form' : 'reading',
});

/**
 * The quote editor as the frame shows it. The frame may open it again while
 * it is showing (the menu's "new quote" opens it for a new quote, also over a
 * new quote it already shows); each opening starts a fresh form, on the quote
 * as stored, but unsaved input is only let go after the user agreed.
 */
export function OfferteEditor({ record, opened, dispatch }: FrontProps<'offerte_editor'>) {
  const [shown, setShown] = useState<Opening>(() => opening(record, 0));
  const openings = useRef(0);

  /** Reads the quote of an opening anew; its answer reaches that opening only. */
  const readAnew = useRef((o: Opening) => {
    if (o.shows !== 'reading' || !o.offerte) return;
    const handed = o.offerte;
    const update = (change: Partial<Opening>) => setShown((now) => (now.count === o.count ? { ...now, ...change } : now));
    asStored(handed, () => getOfferte(handed.id)).then(
      (stored) => update({ offerte: stored, shows: 'form' }),
      (e: unknown) => {
        console.error('Failed to load offerte:', e);
        update({ shows: 'failed' });
      },
    );
  });
  // The first opening; later ones come through useReopen.
  const first = useRef(shown);
  useEffect(() => readAnew.current(first.current), []);

  useReopen(
    record,
    opened,
    () => shown.unsaved.current,
    (next) => {
      const o = opening(next, ++openings.current);
      setShown(o);
      readAnew.current(o);
    },
  );
  if (shown.shows === 'reading') return <FrontLoading screen="offerte_editor" />;
  if (shown.shows === 'failed')
    return <LoadFailedScreen screen="offerte_editor" title={shown.offerte?.offerte_number ?? ''} onBack={() => dispatch({ type: 'close', screen: 'offerte_editor' })} />;
  return <OfferteForm key={shown.count} offerte={shown.offerte} dispatch={dispatch} unsavedRef={shown.unsaved} />;
}
