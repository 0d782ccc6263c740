import { useCallback, useEffect, useRef, useState } from 'react';
import { copyAttachment, deleteAttachment } from './commands';
import { fileNameOf } from './pdfExport';

// A receipt or logo the user chooses is copied into the data folder at once,
// and belongs to no record until a save stores it. The copies a form made and
// did not save go when it is left, starts anew or drops them; a save takes the
// ones it sends, so nothing deletes them under it. A copy under way shows on
// the form, and a save waits for it: the file the user chose is stored with
// the record, or the save stops on the copy's failure, which the form shows.
// (The native side notes every copy too, and removes one no record names at
// the end and at the next start: what the page no longer gets to.)

/** Deletes files from the data folder one after the other; a failure only goes to the console. */
export async function deleteAttachments(paths: readonly string[]): Promise<void> {
  for (const path of paths) {
    try {
      await deleteAttachment(path);
    } catch (e) {
      console.error('Failed to delete attachment:', e);
    }
  }
}

interface UnderWay {
  /** The stored path once copied and put on the form; null when that failed. */
  done: Promise<string | null>;
  shown: () => boolean;
}

export function useAttachmentCopies() {
  const unsaved = useRef<string[]>([]);
  // Kept once done, until another copy or a new start: the form may take its
  // copy a moment after a save has read it.
  const underWay = useRef<UnderWay | null>(null);
  const [copying, setCopying] = useState<string | null>(null);

  /** Deletes those of `paths` that are copies no save took. */
  const discard = useCallback((paths: readonly string[]) => {
    const mine = unsaved.current.filter((p) => paths.includes(p));
    unsaved.current = unsaved.current.filter((p) => !mine.includes(p));
    return deleteAttachments(mine);
  }, []);

  /**
   * Copies `source` for the form shown now (`shown` tells whether it still
   * is); `use` puts the copy on the form, and a failure of it deletes the copy
   * again. Answers the stored path, null for a form no longer shown (whose
   * copy is deleted), or throws the failure for the form to show.
   */
  const copy = useCallback(
    async (source: string, shown: () => boolean, use: (relative: string) => Promise<void> | void): Promise<string | null> => {
      const done = (async () => {
        const relative = await copyAttachment(source);
        if (!shown()) {
          void deleteAttachments([relative]);
          return null;
        }
        unsaved.current = [...unsaved.current, relative];
        try {
          await use(relative);
        } catch (e) {
          void discard([relative]);
          throw e;
        }
        return relative;
      })();
      const entry: UnderWay = { done: done.catch(() => null), shown };
      underWay.current = entry;
      setCopying(fileNameOf(source));
      try {
        return await done;
      } catch (e) {
        if (underWay.current === entry) underWay.current = null;
        throw e;
      } finally {
        if (underWay.current === entry || underWay.current === null) setCopying(null);
      }
    },
    [discard],
  );

  /**
   * For a save, once the copy under way is done: its path while it is still
   * a copy no save took, to be stored with the record; null when it failed or
   * its form went, and the save stops; undefined when there is none.
   */
  const copyForSave = useCallback(async (): Promise<string | null | undefined> => {
    const entry = underWay.current;
    if (!entry) return undefined;
    const relative = await entry.done;
    if (relative === null || !entry.shown()) return null;
    return unsaved.current.includes(relative) ? relative : undefined;
  }, []);

  /** A save takes the copies among `paths` it sends: answers them. */
  const take = useCallback((paths: readonly string[]) => {
    const sending = unsaved.current.filter((p) => paths.includes(p));
    unsaved.current = unsaved.current.filter((p) => !sending.includes(p));
    return sending;
  }, []);

  /** A save that stored nothing gives its copies back to the form, or deletes them where the form went. */
  const giveBack = useCallback((paths: readonly string[], shown: boolean) => {
    if (shown) unsaved.current = [...unsaved.current, ...paths];
    else void deleteAttachments(paths);
  }, []);

  /** The form starts anew: its unsaved copies go, and a copy under way is no longer its own. */
  const reset = useCallback(() => {
    void discard(unsaved.current);
    underWay.current = null;
    setCopying(null);
  }, [discard]);

  // Leaving the form abandons what it did not save.
  useEffect(() => () => void deleteAttachments(unsaved.current), []);

  return {
    /** The name of the file being copied, while it is. */
    copying,
    copy,
    copyForSave,
    take,
    giveBack,
    discard,
    reset,
    isUnsaved: (path: string) => unsaved.current.includes(path),
  };
}
