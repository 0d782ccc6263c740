import type { ComponentProps, KeyboardEvent } from 'react';
import { onPress } from '../lib/oneAtATime';

/**
 * The mark of an element that opens its record, holding the record's id: the
 * key guard presses it once on a held key, and the kept focus finds the
 * record's row again in a list drawn anew.
 */
export const OPENS_RECORD = 'data-opens-record';

/**
 * What makes an element of a list open its record: a click, or Enter or Space
 * while the element itself has the focus, as it is a Tab stop. A key aimed at
 * a button inside it is that button's.
 */
export function recordOpener<E extends HTMLElement>(record: string, onOpen: () => void) {
  const onKeyDown = (event: KeyboardEvent<E>) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    // A shortcut is the menu's.
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    // Nor scroll (Space), nor a keypress that would reach the field the opened screen focuses.
    event.preventDefault();
    onOpen();
  };
  return { tabIndex: 0, [OPENS_RECORD]: record, onClick: onPress(onOpen), onKeyDown };
}

type RecordRowProps = Omit<ComponentProps<'tr'>, 'onClick' | 'onKeyDown' | 'tabIndex'> & { record: string; onOpen: () => void };

/** A table row that opens its record. It stays a table row, so a screen reader reads its cells under their headers. */
export function RecordRow({ record, onOpen, className = '', children, ...rest }: RecordRowProps) {
  return (
    <tr className={`cursor-pointer ${className}`} {...recordOpener<HTMLTableRowElement>(record, onOpen)} {...rest}>
      {children}
    </tr>
  );
}
