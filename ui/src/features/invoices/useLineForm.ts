import { useCallback, useEffect, useRef, useState } from 'react';
import { askDialog } from '../../lib/services';
import { linesEqual, newLine, type EditorLine } from './editorLines';

type Header = Record<string, string>;

function sameHeader(a: Header, b: Header): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  return [...keys].every((k) => a[k] === b[k]);
}

/**
 * The form of a document editor: header fields and lines, with the snapshot of
 * what was last loaded or saved; `changed` compares by value, so a value
 * changed and changed back is no change.
 */
export function useLineForm<H extends Header>(initial: H) {
  const [header, setHeader] = useState<H>(initial);
  const [lines, setLines] = useState<EditorLine[]>(() => [newLine()]);
  const [snapshot, setSnapshot] = useState<{ header: H; lines: EditorLine[] }>(() => ({ header: initial, lines: [newLine()] }));

  const reset = useCallback((h: H, l: EditorLine[]) => {
    setHeader(h);
    setLines(l);
    setSnapshot({ header: h, lines: l.map((x) => ({ ...x })) });
  }, []);

  const markSaved = useCallback((h: H, l: EditorLine[]) => setSnapshot({ header: h, lines: l.map((x) => ({ ...x })) }), []);

  const setField = useCallback(<K extends keyof H>(key: K, value: H[K]) => setHeader((h) => ({ ...h, [key]: value })), []);

  const changed = !sameHeader(header, snapshot.header) || !linesEqual(lines, snapshot.lines);
  return { header, setHeader, setField, lines, setLines, snapshot, reset, markSaved, changed };
}

export const UNSAVED_QUESTION = 'Je hebt niet-opgeslagen wijzigingen. Weet je zeker dat je wilt sluiten zonder op te slaan?';

/** True when there is nothing to lose, or the user agrees to let it go. */
export async function mayDiscard(unsaved: boolean): Promise<boolean> {
  if (!unsaved) return true;
  return askDialog(UNSAVED_QUESTION, { title: 'Niet-opgeslagen wijzigingen', kind: 'warning' });
}

/**
 * Calls `adopt` when the frame opens the editor again (another record, or a
 * second "new"), after asking first when input would be lost. Declining keeps
 * the form as it is.
 */
export function useReopen<R>(record: R, opened: number | undefined, unsaved: boolean, adopt: (record: R) => void): void {
  const seen = useRef({ record, opened });
  const latest = useRef({ unsaved, adopt });
  const asking = useRef(false);
  latest.current = { unsaved, adopt };
  useEffect(() => {
    if (seen.current.record === record && seen.current.opened === opened) return;
    seen.current = { record, opened };
    // One question at a time: an opening while it is asked is not asked again.
    if (asking.current) return;
    void (async () => {
      asking.current = true;
      const discard = await mayDiscard(latest.current.unsaved).finally(() => (asking.current = false));
      if (discard) latest.current.adopt(record);
    })();
  }, [record, opened]);
}
