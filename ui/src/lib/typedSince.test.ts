import { describe, expect, it } from 'vitest';
import { keptLines, newLine, type EditorLine } from './lines';
import { editedLine, fieldsTypedSince, lineKey, linesTypedSince, typedSince } from './typedSince';

const line = (description: string, patch: Partial<EditorLine> = {}): EditorLine => ({
  description,
  quantity: 2,
  unitPrice: 150,
  vatRate: 21,
  ...patch,
});
// What the store gives back of a line: an id of its own.
const storedAs = (l: EditorLine, id: string): EditorLine => ({ ...l, id });
const edit = (l: EditorLine, patch: Partial<EditorLine>) => editedLine(l, { ...l, ...patch });

describe('a save answered while the form was edited', () => {
  const header = { business_id: 'b1', notes: '' };
  const advies = line('Advies');
  const reis = line('Reiskosten', { quantity: 1, unitPrice: 40 });
  // An empty line the save drops.
  const empty = newLine();
  const sent = [advies, reis, empty];
  const stored = { lines: [storedAs(advies, 'l1'), storedAs(reis, 'l2')], from: keptLines(sent) };
  const added = line('Extra uur', { quantity: 1 });

  it.each<[string, Partial<typeof header>, EditorLine[], Partial<typeof header>, EditorLine[]]>([
    ['nothing typed: what was stored', {}, sent, {}, stored.lines.slice()],
    ['a field typed', { notes: 'Graag snel' }, sent, { notes: 'Graag snel' }, stored.lines.slice()],
    [
      "a line's field typed: that line as typed, under its stored id",
      {},
      [edit(advies, { description: 'Advies en meer' }), reis, empty],
      {},
      [{ ...advies, description: 'Advies en meer', id: 'l1' }, stored.lines[1]],
    ],
    ['a line added', {}, [...sent, added], {}, [...stored.lines, added]],
    ['a line removed', {}, [advies, empty], {}, [stored.lines[0]]],
    [
      'a dropped line typed in: it stays, without an id',
      {},
      [advies, reis, edit(empty, { description: 'Nog te prijzen' })],
      {},
      [...stored.lines, { ...empty, description: 'Nog te prijzen' }],
    ],
    ['a field changed and changed back: what was stored', {}, [edit(advies, { description: 'Advies' }), reis, empty], {}, stored.lines.slice()],
  ])('%s', (_, typedHeader, shownLines, headerAfter, linesAfter) => {
    const shownHeader = { ...header, ...typedHeader };
    expect(fieldsTypedSince({ ...header }, header, shownHeader)).toEqual({ ...header, ...headerAfter });
    expect(linesTypedSince(stored, sent, shownLines)).toEqual(linesAfter);
  });

  it('a field the save stored otherwise shows as stored, unless typed since', () => {
    const sentForm = { first_name: ' Anna ', last_name: 'Berg ' };
    const storedForm = { first_name: 'Anna', last_name: 'Berg' };
    expect(fieldsTypedSince(storedForm, sentForm, { ...sentForm, last_name: 'Bergen' })).toEqual({ first_name: 'Anna', last_name: 'Bergen' });
  });

  it('an edit noted on an edited line still names the line sent', () => {
    const once = edit(advies, { description: 'Advies e' });
    const twice = edit(once, { description: 'Advies en meer' });
    expect(linesTypedSince(stored, sent, [twice, reis, empty])[0]).toEqual({ ...advies, description: 'Advies en meer', id: 'l1' });
  });

  it('an answer that does not pair its lines with those sent keeps the lines as typed', () => {
    const shownLines = [edit(advies, { description: 'Advies en meer' }), reis];
    expect(linesTypedSince({ lines: stored.lines, from: [advies] }, sent, shownLines)).toEqual(shownLines);
  });

  it.each([
    ['nothing', header, sent, false],
    ['a field', { ...header, notes: 'x' }, sent, true],
    ['a line', header, [advies, reis], true],
  ])('tells whether anything was typed since: %s', (_, h, l, typed) => {
    expect(typedSince({ header, lines: sent }, { header: h, lines: l })).toBe(typed);
  });
});

describe('a line through a save that drops the lines before it', () => {
  const advies = line('Advies');
  const empty = newLine();
  const derde = line('Derde', { quantity: 1, unitPrice: 30 });
  const sent = [advies, empty, derde];
  // The store gives back fresh lines of their own, without the empty one.
  const answered = () => ({ lines: [storedAs(advies, 'l1'), storedAs(derde, 'l3')], from: keptLines(sent) });
  const [adviesKey, emptyKey, derdeKey] = sent.map(lineKey);

  it('keeps a key of its own, unlike every other line', () => {
    expect(new Set([adviesKey, emptyKey, derdeKey, lineKey(newLine())]).size).toBe(4);
    expect(lineKey(edit(edit(derde, { unitPrice: 4 }), { unitPrice: 45 }))).toBe(derdeKey);
  });

  it.each<[string, EditorLine[], EditorLine[], number[]]>([
    ['nothing typed', sent, [storedAs(advies, 'l1'), storedAs(derde, 'l3')], [adviesKey, derdeKey]],
    ['its price typed', [advies, empty, edit(derde, { unitPrice: 45 })], [storedAs(advies, 'l1'), { ...derde, unitPrice: 45, id: 'l3' }], [adviesKey, derdeKey]],
    ['the dropped line typed in', [advies, edit(empty, { description: 'Nog' }), derde], [storedAs(advies, 'l1'), { ...empty, description: 'Nog' }, storedAs(derde, 'l3')], [adviesKey, emptyKey, derdeKey]],
  ])('%s: each line shown keeps its key', (_, shown, after, keys) => {
    const lines = linesTypedSince(answered(), sent, shown);
    expect(lines).toEqual(after);
    expect(lines.map(lineKey)).toEqual(keys);
  });

  it('keeps its key through a second save', () => {
    const first = linesTypedSince(answered(), sent, sent);
    const typed = [first[0], edit(first[1], { unitPrice: 45 })];
    const second = linesTypedSince({ lines: typed.map((l) => ({ ...l })), from: typed }, typed, typed);
    expect(second.map(lineKey)).toEqual([adviesKey, derdeKey]);
  });
});
