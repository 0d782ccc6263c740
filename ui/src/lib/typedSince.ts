import { useEffect, useMemo, useRef, type RefObject } from 'react';
import { linesEqual, type EditorLine } from './lines';

// A save answers a moment after it was sent, and the editor's fields take keys
// all the while. What the save stored becomes what the editor compares with
// from then on; what the user changed after it was sent is laid over that, so
// it stays on the screen and counts as unsaved. Meanwhile the editor may have
// been opened again: the answer is for the form it was sent from only. Every
// editor that saves while its fields stay editable goes through here.

/** The fields whose value `to` changed from `from`. */
export function changedFields<T extends object>(from: T, to: T): Partial<T> {
  return Object.fromEntries(Object.entries(to).filter(([field, value]) => from[field as keyof T] !== value)) as Partial<T>;
}

/** The record as stored, with each field the user changed in `shown` since `sent` went out. */
export function fieldsTypedSince<T extends object>(stored: T, sent: T, shown: T): T {
  return { ...stored, ...changedFields(sent, shown) };
}

// Lines are replaced, never changed in place, so an edited line is another
// object than the one sent: the line table notes which line each edit came
// from, and a save's answer tells the lines it stored from those typed in since.
// What a line was first is its identity, through its edits and the lines a
// save stored of it; the line table keys its rows by it, so a field being typed
// in stays with its line when the answer drops the lines before it.
const editedFrom = new WeakMap<EditorLine, EditorLine>();
const originOf = (line: EditorLine): EditorLine => editedFrom.get(line) ?? line;

/** `after`, noted as the same line as `before`, edited. */
export function editedLine(before: EditorLine, after: EditorLine): EditorLine {
  if (after !== before) editedFrom.set(after, originOf(before));
  return after;
}

const keys = new WeakMap<EditorLine, number>();
let lastKey = 0;

/** The same number for a line through its edits and a save's answer; it stays on the page. */
export function lineKey(line: EditorLine): number {
  const origin = originOf(line);
  const known = keys.get(origin);
  if (known !== undefined) return known;
  keys.set(origin, ++lastKey);
  return lastKey;
}

/** What a save stored of its lines: `lines[i]` is what became of `from[i]`, one of the lines sent. */
export interface StoredLines {
  lines: readonly EditorLine[];
  from: readonly EditorLine[];
}

/**
 * The lines to show once a save answers: the stored lines, with every line
 * edited, added or removed since `sent` went out as it is in `shown`. A line
 * the save dropped goes, unless it was typed in meanwhile; an edited line
 * takes the id it is stored under.
 */
export function linesTypedSince(stored: StoredLines, sent: readonly EditorLine[], shown: readonly EditorLine[]): EditorLine[] {
  // An answer that does not tell what became of each line it was sent leaves the lines as typed.
  if (stored.lines.length !== stored.from.length) return linesEqual(shown, sent) ? [...stored.lines] : [...shown];
  stored.lines.forEach((line, i) => editedLine(stored.from[i], line));
  if (linesEqual(shown, sent)) return [...stored.lines];
  const storedAs = new Map(stored.from.map((line, i) => [originOf(line), stored.lines[i]]));
  const sentAs = new Map(sent.map((line) => [originOf(line), line]));
  return shown.flatMap((line) => {
    const origin = originOf(line);
    const before = sentAs.get(origin);
    if (!before) return [line];
    const after = storedAs.get(origin);
    if (linesEqual([line], [before])) return after ? [after] : [];
    if (!after || (after.id ?? null) === (line.id ?? null)) return [line];
    return [editedLine(line, { ...line, id: after.id })];
  });
}

/** A document editor's form: its header fields and its lines. */
export interface LineForm<H> {
  header: H;
  lines: readonly EditorLine[];
}

/** Whether anything of the form was changed since it was sent. */
export const typedSince = <H extends object>(sent: LineForm<H>, shown: LineForm<H>): boolean =>
  Object.keys(changedFields(sent.header, shown.header)).length > 0 || !linesEqual(sent.lines, shown.lines);

/** The form as shown now, for a save to compare with once it answers. */
export function useShownNow<T>(shown: T): RefObject<T> {
  const now = useRef(shown);
  now.current = shown;
  return now;
}

/**
 * The opening an editor shows. The frame opens it again for another record or
 * a second "new", or closes it and opens it anew, while a save of an earlier
 * opening still runs. That save still stores and reloads the lists; it changes
 * the form only while the opening it was sent from is shown.
 */
export function useShownOpening() {
  const state = useRef({ shown: 0, mounted: true });
  useEffect(() => {
    const now = state.current;
    now.mounted = true;
    return () => {
      now.mounted = false;
    };
  }, []);
  return useMemo(
    () => ({
      /** Another opening is shown from now on. */
      next: () => {
        state.current.shown += 1;
      },
      /** The opening shown now, as a test of whether it still is. */
      sent: (): (() => boolean) => {
        const now = state.current;
        const opening = now.shown;
        return () => now.mounted && now.shown === opening;
      },
    }),
    [],
  );
}
