import type { ComponentProps, KeyboardEvent } from 'react';
import { onPress } from '../lib/oneAtATime';

type RecordRowProps = Omit<ComponentProps<'tr'>, 'onClick' | 'onKeyDown' | 'tabIndex'> & { onOpen: () => void };

/**
 * A list row that opens its record: on a click, or on Enter or Space while the
 * row itself has the focus, as it is a Tab stop. It stays a table row, so a
 * screen reader reads its cells under their headers. A key aimed at a button
 * inside the row is that button's; the key guard lets a held key open it once.
 */
export function RecordRow({ onOpen, className = '', children, ...rest }: RecordRowProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    // A shortcut is the menu's.
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    // Nor scroll (Space), nor a keypress that would reach the field the opened screen focuses.
    event.preventDefault();
    onOpen();
  };
  return (
    <tr tabIndex={0} className={`cursor-pointer ${className}`} onClick={onPress(onOpen)} onKeyDown={onKeyDown} {...rest}>
      {children}
    </tr>
  );
}
