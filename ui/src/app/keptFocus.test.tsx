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
  saving: boolean;
  loading: boolean;
}
let change: (view: Partial<View>) => void = () => {};

function Editor() {
  const [view, setView] = useState<View>({ rows: ['A', 'B', 'C'], saving: false, loading: false });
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
          <ul>
            {view.rows.map((r) => (
              <li key={r}>
                <button type="button">{r}</button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

const shownScreen = () => document.querySelector('[data-screen="front"]')!;
const control = (name: string) =>
  [...shownScreen().querySelectorAll<HTMLElement>('button, input')].find((c) => (c.textContent || c.getAttribute('aria-label')) === name)!;
const focusedName = () => {
  const focused = document.activeElement!;
  if (focused === document.body) return 'body';
  if (focused === shownScreen()) return 'the screen';
  if (!shownScreen().contains(focused)) return 'a covered screen';
  return focused.textContent || focused.getAttribute('aria-label');
};

async function show(...changes: Partial<View>[]) {
  for (const next of changes) {
    await act(async () => change(next));
    await settle();
  }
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
    ['a row removed', 'B', 'C', [{ rows: ['A', 'C'] }]],
    ['the last row removed', 'C', 'B', [{ rows: ['A', 'B'] }]],
    ['a button disabled', 'Opslaan', 'Naam', [{ saving: true }]],
    ['the editor drawn anew, while it loads', 'B', 'the screen', [{ loading: true }]],
    ['the editor drawn anew, once drawn', 'B', 'Naam', [{ loading: true }, { loading: false }]],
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
    await act(async () => control('B').focus());
    await act(async () => control('B').blur());
    await show({ rows: ['A', 'C'] });
    expect(focusedName()).toBe('body');
  });

  it('a key pressed while the editor loads leaves the focus where it is once drawn', async () => {
    await renderFront();
    await act(async () => control('B').focus());
    await show({ loading: true });
    await act(async () => {
      shownScreen().dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
    });
    await show({ loading: false });
    expect(focusedName()).toBe('the screen');
  });
});
