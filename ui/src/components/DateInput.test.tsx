// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setFormattingSettings } from '../lib/format';
import type { Company } from '../lib/types';
import { passThrough, render, settle, unmountAll } from '../test/render';
import { DateInput } from './DateInput';

// The field with the form's value beside it, as an editor holds it.
function Form({ start, follows }: { start: string; follows?: string }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <DateInput id="date" value={value} follows={follows} onChange={setValue} />
      <output data-testid="value">{value}</output>
    </>
  );
}

const field = () => document.getElementById('date') as HTMLInputElement;
const stored = () => document.querySelector('output')!.textContent;
const press = async (target: Element, key: string, options: KeyboardEventInit = {}) => {
  await act(async () => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
  });
  await settle();
};
const calendar = () => document.querySelector('[role="dialog"]');
const withFormat = (date_format: string) => setFormattingSettings({ date_format, currency_symbol: '€', decimal_separator: ',', thousands_separator: '.' } as Company);

afterEach(() => {
  unmountAll();
  withFormat('DD-MM-YYYY');
});

// jsdom has no editing commands. The engine's "insertText" puts the text in
// place of the focused field's selection and tells the field by an input
// event; what it inserted is kept for the engine's Undo.
const inserted: string[] = [];
beforeAll(() => {
  document.execCommand = (command: string, _?: boolean, text = '') => {
    const input = document.activeElement;
    if (command !== 'insertText' || !(input instanceof HTMLInputElement)) return false;
    input.setRangeText(text, input.selectionStart ?? 0, input.selectionEnd ?? 0, 'end');
    inserted.push(text);
    input.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: text, bubbles: true }));
    return true;
  };
});
afterAll(() => {
  Reflect.deleteProperty(document, 'execCommand');
});

describe('the date field', () => {
  it('shows the date in the company\'s format and follows it', async () => {
    withFormat('MM/DD/YYYY');
    await render(<Form start="2027-01-02" />);
    expect(field().value).toBe('01/02/2027');
    expect(field().placeholder).toBe('mm/dd/jjjj');
    await passThrough(field(), '01022027');
    expect([stored(), field().value]).toEqual(['2027-01-02', '01/02/2027']);
  });

  it('steps a day with Up and Down, the whole date selected after each, and from an empty field to today', async () => {
    await render(<Form start="2027-01-31" />);
    await act(async () => field().focus());
    await press(field(), 'ArrowUp');
    expect([stored(), field().value, field().selectionStart, field().selectionEnd]).toEqual(['2027-02-01', '01-02-2027', 0, 10]);
    await press(field(), 'ArrowDown');
    await press(field(), 'ArrowDown');
    expect([stored(), field().selectionStart, field().selectionEnd]).toEqual(['2027-01-30', 0, 10]);
    await passThrough(field(), '');
    expect(field().value).toBe('');
    await act(async () => field().focus());
    await press(field(), 'ArrowDown');
    expect(stored()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  // A paste goes where the selection is, as typing does, and is read as typed:
  // it goes in through the engine's editing, which Undo takes back.
  it.each([
    ['over the selected day and month', '2025-11-16', [0, 5], ' 01-02\n', ['2025-02-01', '01-02-2025', 5]],
    ['over the selected year', '2026-11-16', [6, 10], '2027', ['2027-11-16', '16-11-2027', 10]],
    ['over the whole date', '2026-11-16', [0, 10], '31-01-2027', ['2027-01-31', '31-01-2027', 10]],
    ['into an empty field', '', [0, 0], '3101', [null, '3101', 4]],
  ])('pastes %s', async (_, start, [from, to], pasted, [date, shown, caret]) => {
    await render(<Form start={start} />);
    await act(async () => field().focus());
    inserted.length = 0;
    await act(async () => {
      field().setSelectionRange(from, to);
      field().dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertFromPaste', data: pasted, bubbles: true, cancelable: true }));
    });
    expect([field().value, field().selectionStart, inserted]).toEqual([shown, caret, [pasted.trim()]]);
    if (date) expect(stored()).toBe(date);
    else expect(stored()).toMatch(/^\d{4}-01-31$/);
  });

  it('reads a day and month alone as the first such day on or after the date it follows', async () => {
    await render(<Form start="" follows="2026-12-17" />);
    await passThrough(field(), '1506');
    expect(stored()).toBe('2027-06-15');
    await passThrough(field(), '1712');
    expect(stored()).toBe('2026-12-17');
  });

  it('hands on a text that is no date as typed, and marks it once left', async () => {
    await render(<Form start="2027-01-31" />);
    await passThrough(field(), '29-02-2027');
    expect([stored(), field().value, field().getAttribute('aria-invalid')]).toEqual(['29-02-2027', '29-02-2027', 'true']);
    await passThrough(field(), '3101');
    expect(field().getAttribute('aria-invalid')).toBeNull();
  });
});

describe('its calendar', () => {
  it('opens by Alt+Down in Dutch, weeks from Monday, on the field\'s date', async () => {
    await render(<Form start="2027-01-31" />);
    await act(async () => field().focus());
    await press(field(), 'ArrowDown', { altKey: true });
    expect(calendar()?.querySelector('h2')?.textContent).toBe('januari 2027');
    expect([...calendar()!.querySelectorAll('th')].map((th) => th.textContent)).toEqual(['ma', 'di', 'wo', 'do', 'vr', 'za', 'zo']);
    // 1 January 2027 is a Friday: the first week starts on Monday 28 December.
    expect(calendar()!.querySelector('tbody button')?.getAttribute('aria-label')).toBe('maandag 28 december 2026');
    expect(document.activeElement?.getAttribute('aria-label')).toBe('zondag 31 januari 2027');
  });

  it('moves the day by keys, keeps the month\'s last day, and picks the day chosen', async () => {
    await render(<Form start="2027-01-31" />);
    await act(async () => field().focus());
    await press(field(), 'ArrowDown', { altKey: true });
    const steps: [string, KeyboardEventInit, string][] = [
      ['PageDown', {}, 'zondag 28 februari 2027'],
      ['ArrowRight', {}, 'maandag 1 maart 2027'],
      ['ArrowUp', {}, 'maandag 22 februari 2027'],
      ['End', {}, 'zondag 28 februari 2027'],
      ['Home', {}, 'maandag 22 februari 2027'],
      ['PageUp', { shiftKey: true }, 'zondag 22 februari 2026'],
    ];
    for (const [key, options, day] of steps) {
      await press(document.activeElement!, key, options);
      expect(document.activeElement?.getAttribute('aria-label'), key).toBe(day);
    }
    await act(async () => (document.activeElement as HTMLElement).click());
    await settle();
    expect([stored(), field().value, calendar(), document.activeElement]).toEqual(['2026-02-22', '22-02-2026', null, field()]);
    // Back in the field with the whole date selected, so a date typed next replaces it.
    expect([field().selectionStart, field().selectionEnd]).toEqual([0, 10]);
  });

  it('opens once by a double click on its button, and closes by Escape without a change, the focus back in the field, and the Escape kept from the screen', async () => {
    let screenHadEscape = false;
    const onKey = (e: KeyboardEvent) => (screenHadEscape ||= e.key === 'Escape');
    document.addEventListener('keydown', onKey);
    try {
      await render(<Form start="2027-01-31" />);
      // Both clicks of a double click: it opens once and stays open.
      const button = document.querySelector<HTMLElement>('[aria-label="Kalender"]')!;
      for (const detail of [1, 2]) await act(async () => button.dispatchEvent(new MouseEvent('click', { bubbles: true, detail })));
      await settle();
      expect(calendar()).not.toBeNull();
      await press(document.activeElement!, 'ArrowLeft');
      await press(document.activeElement!, 'Escape');
      expect([stored(), calendar(), document.activeElement, screenHadEscape]).toEqual(['2027-01-31', null, field(), false]);
    } finally {
      document.removeEventListener('keydown', onKey);
    }
  });
});
