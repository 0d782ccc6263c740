import { useState } from 'react';
import type { FrontProps } from '../../lib/navigation';
import type { Offerte } from '../../lib/types';
import { useReopen } from '../../lib/unsavedChanges';
import { OfferteForm } from './OfferteForm';

/**
 * The quote editor as the frame shows it. The frame may open it again while
 * it is showing (the menu's "new quote" opens it for a new quote, also over a
 * new quote it already shows); each opening starts a fresh form, but unsaved
 * input is only let go after the user agreed.
 */
export function OfferteEditor({ record, opened, dispatch }: FrontProps<'offerte_editor'>) {
  const [opening, setOpening] = useState<{ offerte: Offerte | null; count: number; unsaved: { current: boolean } }>(
    () => ({ offerte: record, count: 0, unsaved: { current: false } }),
  );
  useReopen(
    record,
    opened,
    () => opening.unsaved.current,
    (next) => setOpening((o) => ({ offerte: next, count: o.count + 1, unsaved: { current: false } })),
  );
  return <OfferteForm key={opening.count} offerte={opening.offerte} dispatch={dispatch} unsavedRef={opening.unsaved} />;
}
