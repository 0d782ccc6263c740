// @vitest-environment jsdom
import { act, useRef, useState, type ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { render, settle, unmountAll } from '../test/render';
import { useKeptFocus } from './keptFocus';

// A screen of the frame, shown or covered, around a small editor: its bar,
// a field, and a list of rows.

function Screen({ shown, name, children }: { shown: boolean; name: string; children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  useKeptFocus(box, shown);
  return (
    <div ref={box} hidden={!shown} tabIndex={-1} data-screen={name}>
      {children}
    </div>
  );
}

interface View {
  rows: string[];
  /** The rows' list reads them again: "Laden..." in their place. */
  listLoading: boolean;
  lines: string[];
  saving: boolean;
  loading: boolean;
}
let change: (view: Partial<View>) => void = () => {};

function Editor() {
  const [view, setView] = useState<View>({ rows: ['A', 'B', 'C'], listLoading: false, lines: ['x', 'y'], saving: false, loading: false });
  change = (next) => setView((v) => ({ ...v, ...next }));
  return (
    <div>
      {view.loading ? (
        'Laden...'
      ) : (
        <>
          <button type="button">Terug</button>
          <button type="button" disabled={view.saving}>
            Opslaan
          </button>
          <input aria-label="Naam" />
          {/* Lines as a line table keeps them: by place, the last one without its remove button. */}
          <div>
            {view.lines.map((line, i) => (
              <div key={i}>
                <input aria-label={`Omschrijving regel ${i + 1}`} defaultValue={line} />
                <span>{view.lines.length > 1 && <button type="button">{`Verwijder regel ${i + 1}`}</button>}</span>
              </div>
            ))}
          </div>
          <textarea aria-label="Notities" />
          {/* As the lists draw them: the place of "Laden..." is taken by the text of an empty list. */}
          {view.listLoading ? (
            <p aria-busy="true">Laden...</p>
          ) : view.rows.length === 0 ? (
            <p>Geen rijen</p>
          ) : (
            <ul>
              {view.rows.map((r) => (
                <li key={r} tabIndex={0} aria-label={`rij ${r}`} data-opens-record={r}>
                  <button type="button">{`Verwijder ${r}`}</button>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </div>
  );
}

const shownScreen = () => document.querySelector('[data-screen="front"]')!;
const nameOf = (el: Element) => el.getAttribute('aria-label') ?? el.textContent;
const control = (name: string) => [...shownScreen().querySelectorAll<HTMLElement>('button, input, textarea, li')].find((c) => nameOf(c) === name)!;
const focusedName = () => {
  const focused = document.activeElement!;
  if (focused === document.body) return 'body';
  if (focused === shownScreen()) return 'the screen';
  if (!shownScreen().contains(focused)) return 'a covered screen';
  return nameOf(focused);
};

async function show(...changes: Partial<View>[]) {
  for (const next of changes) {
    await act(async () => change(next));
    await settle();
  }
}

/** A key as the browser delivers it to the focused element; answers whether a handler took it. */
async function key(init: KeyboardEventInit): Promise<boolean> {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  await act(async () => {
    document.activeElement!.dispatchEvent(event);
  });
  return event.defaultPrevented;
}

const renderFront = () =>
  render(
    <Screen shown name="front">
      <Editor />
    </Screen>,
  );

afterEach(() => unmountAll());

describe('a focus lost while its screen stays shown', () => {
  it.each<[string, string, string, Partial<View>[]]>([
    ['a row removed', 'Verwijder B', 'rij C', [{ rows: ['A', 'C'] }]],
    ['the last row removed', 'Verwijder C', 'rij B', [{ rows: ['A', 'B'] }]],
    ['a row removed from a list read again, while it loads', 'Verwijder B', 'the screen', [{ listLoading: true, rows: ['A', 'C'] }]],
    ['a row removed from a list read again, once drawn', 'Verwijder B', 'rij C', [{ listLoading: true, rows: ['A', 'C'] }, { listLoading: false }]],
    ['a list read again in another order', 'rij B', 'rij B', [{ listLoading: true, rows: ['C', 'A', 'B'] }, { listLoading: false }]],
    ['the only row removed from a list read again, once drawn', 'Verwijder B', 'Naam', [{ rows: ['B'] }, { listLoading: true, rows: [] }, { listLoading: false }]],
    ['line 1 of two removed', 'Verwijder regel 1', 'Omschrijving regel 1', [{ lines: ['y'] }]],
    ['line 2 of two removed', 'Verwijder regel 2', 'Omschrijving regel 1', [{ lines: ['x'] }]],
    ['line 1 of three removed', 'Verwijder regel 1', 'Verwijder regel 1', [{ lines: ['x', 'y', 'z'] }, { lines: ['y', 'z'] }]],
    ['a button busy', 'Opslaan', 'the screen', [{ saving: true }]],
    ['a button busy and enabled again', 'Opslaan', 'Opslaan', [{ saving: true }, { saving: false }]],
    ['a button busy and then removed', 'Opslaan', 'Naam', [{ saving: true }, { loading: true }, { loading: false }]],
    ['the editor drawn anew, while it loads', 'Notities', 'the screen', [{ loading: true }]],
    ['the editor drawn anew, once drawn', 'Notities', 'Naam', [{ loading: true }, { loading: false }]],
  ])('%s: from %s to %s, never the body or a covered screen', async (_, focused, expected, changes) => {
    await render(
      <>
        <Screen shown={false} name="covered">
          <button type="button">Verwijderen</button>
        </Screen>
        <Screen shown name="front">
          <Editor />
        </Screen>
      </>,
    );
    await act(async () => control(focused).focus());
    await show(...changes);
    expect(focusedName()).toBe(expected);
  });

  it('a focus the user moved away stays where he put it', async () => {
    await renderFront();
    await act(async () => control('Verwijder B').focus());
    await act(async () => control('Verwijder B').blur());
    await show({ rows: ['A', 'C'] });
    expect(focusedName()).toBe('body');
  });

  it('Tab leaves the editor that loads to the user; other keys keep the wait', async () => {
    await renderFront();
    await act(async () => control('rij B').focus());
    await show({ loading: true });
    await key({ key: 'Enter' });
    await show({ loading: false }, { loading: true });
    expect(focusedName()).toBe('the screen');
    await key({ key: 'Tab' });
    await show({ loading: false });
    expect(focusedName()).toBe('the screen');
  });

  it.each([
    ['Tab', { key: 'Tab' }, 'Naam'],
    ['Shift+Tab, as WebKitGTK names it', { key: 'Unidentified', code: 'Tab', shiftKey: true }, 'Terug'],
  ])('%s while a button is busy goes on from that button', async (_, init, expected) => {
    await renderFront();
    await act(async () => control('Opslaan').focus());
    await show({ saving: true });
    expect(await key(init)).toBe(true);
    expect(focusedName()).toBe(expected);
    await show({ saving: false });
    expect(focusedName()).toBe(expected);
  });
});
