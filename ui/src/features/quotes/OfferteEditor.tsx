import { useCallback, useEffect, useRef, useState } from 'react';
import type { FrontProps } from '../../lib/navigation';
import { listen } from '../../lib/services';
import type { Offerte } from '../../lib/types';
import { confirmDiscard, OfferteForm } from './OfferteForm';

/**
 * The quote editor as the frame shows it. The frame may open it again while
 * it is showing (the menu's "new quote" opens it for a new quote, also over a
 * new quote it already shows); each opening starts a fresh form, but unsaved
 * input is only let go after the user agreed.
 */
export function OfferteEditor({ record, dispatch }: FrontProps<'offerte_editor'>) {
  const [opening, setOpening] = useState<{ offerte: Offerte | null; count: number }>({ offerte: record, count: 0 });
  const shown = useRef<Offerte | null>(record);
  const unsaved = useRef(false);
  const asking = useRef(false);

  const reopen = useCallback(async (next: Offerte | null) => {
    if (asking.current) return;
    if (unsaved.current) {
      asking.current = true;
      const discard = await confirmDiscard();
      asking.current = false;
      if (!discard) return;
    }
    unsaved.current = false;
    shown.current = next;
    setOpening((o) => ({ offerte: next, count: o.count + 1 }));
  }, []);

  // A new record from the frame. The menu's "new quote" reaches here too when
  // it replaces a stored quote; its own listener below has then handled it.
  const seen = useRef(record);
  useEffect(() => {
    if (record === seen.current) return;
    seen.current = record;
    if (record !== shown.current) void reopen(record);
  }, [record, reopen]);

  // Opening a new quote over a new quote hands over the same record (none),
  // so the menu event itself is what says the editor was opened again.
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    listen('menu:new_offerte', () => void reopen(null)).then(
      (off) => (live ? (unlisten = off) : off()),
      (e: unknown) => console.error('Failed to listen for menu:new_offerte:', e),
    );
    return () => {
      live = false;
      unlisten?.();
    };
  }, [reopen]);

  return <OfferteForm key={opening.count} offerte={opening.offerte} dispatch={dispatch} unsavedRef={unsaved} />;
}
