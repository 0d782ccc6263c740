import { useCallback, useState } from 'react';
import { linesEqual, newLine, sameFields, type EditorLine } from '../../lib/lines';
import { fieldsTypedSince, linesTypedSince, type LineForm, type StoredLines } from '../../lib/typedSince';

type Header = Record<string, string>;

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

  /**
   * A save of `sent` answered with what it stored: that is the snapshot now,
   * and the form shows it with what was typed since the save went out.
   */
  const answer = useCallback((sent: LineForm<H>, stored: { header: H } & StoredLines) => {
    setHeader((shown) => fieldsTypedSince(stored.header, sent.header, shown));
    setLines((shown) => linesTypedSince(stored, sent.lines, shown));
    setSnapshot({ header: stored.header, lines: stored.lines.map((x) => ({ ...x })) });
  }, []);

  const setField = useCallback(<K extends keyof H>(key: K, value: H[K]) => setHeader((h) => ({ ...h, [key]: value })), []);

  const changed = !sameFields(header, snapshot.header) || !linesEqual(lines, snapshot.lines);
  return { header, setHeader, setField, lines, setLines, snapshot, reset, answer, changed };
}
