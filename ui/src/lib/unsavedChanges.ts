import { useContext, useEffect, useRef } from 'react';
import { StartsAnewContext } from './screenShown';
import { askDialog } from './services';

// The editors' guard against losing typed input: the question before leaving,
// and the same question when the frame opens an editor again.

export const UNSAVED_QUESTION = 'Je hebt niet-opgeslagen wijzigingen. Weet je zeker dat je wilt sluiten zonder op te slaan?';

/** True when there is nothing to lose, or the user agrees to let it go; a failed question keeps the input. */
export async function mayDiscard(unsaved: boolean): Promise<boolean> {
  if (!unsaved) return true;
  try {
    return await askDialog(UNSAVED_QUESTION, { title: 'Niet-opgeslagen wijzigingen', kind: 'warning' });
  } catch (e) {
    console.error('Failed to ask about unsaved changes:', e);
    return false;
  }
}

/**
 * Calls `adopt` when the frame opens the editor again (another record, or a
 * second "new", which `opened` tells apart), after asking first when input
 * would be lost. Declining keeps the form as it is. An editor that starts
 * anew gets the focus in its first field; `adopt` answers false when it
 * keeps the form it shows.
 */
export function useReopen<R>(
  record: R,
  opened: number | undefined,
  isUnsaved: () => boolean,
  adopt: (record: R) => boolean | void,
): void {
  const startsAnew = useContext(StartsAnewContext);
  const seen = useRef({ record, opened });
  const latest = useRef({ isUnsaved, adopt, startsAnew });
  const asking = useRef(false);
  latest.current = { isUnsaved, adopt, startsAnew };
  useEffect(() => {
    if (seen.current.record === record && seen.current.opened === opened) return;
    seen.current = { record, opened };
    // One question at a time: an opening while it is asked is not asked again.
    if (asking.current) return;
    void (async () => {
      asking.current = true;
      const discard = await mayDiscard(latest.current.isUnsaved()).finally(() => (asking.current = false));
      if (discard && latest.current.adopt(record) !== false) latest.current.startsAnew();
    })();
  }, [record, opened]);
}
