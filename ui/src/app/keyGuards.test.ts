// @vitest-environment jsdom
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { installKeyGuards } from './keyGuards';

let uninstall = () => {};
beforeAll(() => {
  uninstall = installKeyGuards();
});
afterAll(() => uninstall());
afterEach(() => {
  document.body.innerHTML = '';
});

/** Sends a key to the first element of the markup; answers whether the page's own handlers saw it. */
function send(markup: string, type: 'keydown' | 'keypress' | 'keyup', key: string, repeat: boolean, ctrlKey = false): boolean {
  document.body.innerHTML = markup;
  const target = document.body.querySelector<HTMLElement>('[data-target]')!;
  let seen = false;
  target.addEventListener(type, () => (seen = true));
  const event = new KeyboardEvent(type, { key, repeat, ctrlKey, bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  // A menu shortcut stays unhandled, so the window's menu still gets it.
  expect(event.defaultPrevented).toBe(!seen && !ctrlKey);
  return seen;
}

describe('a held key', () => {
  it.each([
    ['a button', '<button data-target>Dupliceren</button>', 'Enter'],
    ['a button', '<button data-target>Dupliceren</button>', ' '],
    ['a link', '<a href="#" data-target>Open</a>', 'Enter'],
    ['an element acting as a button', '<div role="button" tabindex="0" data-target>Open</div>', 'Enter'],
    ['a list row that opens its record', '<table><tbody><tr tabindex="0" data-opens-record data-target><td>INV-2026-0001</td></tr></tbody></table>', ' '],
    ['a submit input', '<input type="submit" data-target>', 'Enter'],
    ['a button input', '<input type="button" data-target>', ' '],
  ])('presses %s once: its repeats (%j) are stopped, its first press is not', (_name, markup, key) => {
    expect(send(markup, 'keydown', key, false)).toBe(true);
    expect(send(markup, 'keydown', key, true)).toBe(false);
  });

  it.each([
    ['a text field', '<input type="text" data-target>', 'Enter'],
    ['a text field', '<input data-target>', ' '],
    ['a number field', '<input inputmode="decimal" data-target>', ' '],
    ['a text area', '<textarea data-target></textarea>', 'Enter'],
    ['a choice', '<select data-target><option>21%</option></select>', ' '],
    ['an editable text', '<div contenteditable="true" data-target>Notitie</div>', 'Enter'],
    ['a button, another key', '<button data-target>Volgende</button>', 'ArrowDown'],
  ])('keeps acting in %s (%j)', (_name, markup, key) => {
    expect(send(markup, 'keydown', key, true)).toBe(true);
  });
});

describe('a covered screen', () => {
  it.each(['keydown', 'keypress', 'keyup'] as const)('takes no %s, not even a first press', (type) => {
    expect(send('<div hidden><button data-target>Dupliceren</button></div>', type, 'Enter', false)).toBe(false);
    expect(send('<div hidden><input data-target></div>', type, 'a', false)).toBe(false);
    expect(send('<div><button data-target>Dupliceren</button></div>', type, 'Enter', false)).toBe(true);
    expect(send('<div hidden><input data-target></div>', type, 'I', false, true)).toBe(false);
  });
});
