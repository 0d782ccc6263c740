import { CalendarDays } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type InputHTMLAttributes, type KeyboardEvent } from 'react';
import { addDays, companyDateOrder, datePlaceholder, following, isWholeDate, ownDate, readTypedDate, todayIso } from '../lib/dates';
import { formatDate } from '../lib/format';
import { byKeyboardNow, moveFocus } from '../lib/keyboardFocus';
import { onPress } from '../lib/oneAtATime';
import { DateCalendar } from './DateCalendar';

interface DateInputProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange' | 'className'> {
  /** "YYYY-MM-DD"; empty for no date; any other text is what the user typed and is no date. */
  value: string;
  onChange: (value: string) => void;
  /** The date this one follows in its form (an invoice's, for its due date): a day and month alone are the first such day on or after it. Without it the field holds a document's own date. */
  follows?: string;
  /** The field's place in its row: width and growth. */
  className?: string;
}

/** What a typed text gives the form, read in the company's date format: its date, empty, or the text itself when it is no date. */
function valueOf(text: string, follows: string | undefined): string {
  const read = readTypedDate(text, companyDateOrder(), follows === undefined ? ownDate() : following(follows));
  if (read === null) return '';
  return 'date' in read ? read.date : text;
}

const shownText = (value: string) => (isWholeDate(value) ? formatDate(value) : value);

/**
 * A date field that reads dates as bookkeepers type them, in the company's
 * date format ("31012027", "31-1-27", "3101": a day and month alone are of
 * the year `readTypedDate` gives them), and shows the date it read once it is
 * left. A text that is no date is handed on as typed, so the save refuses it
 * by name instead of storing another date. Up and Down step a day; the calendar opens by its
 * button or Alt+Down.
 */
export function DateInput({ value, onChange, follows, className = '', disabled, ...rest }: DateInputProps) {
  const field = useRef<HTMLInputElement>(null);
  // The text as typed while the field has the focus; null once it is left.
  const [typing, setTyping] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const middlePress = useRef(false);
  // Whether the field has had a press since it took the focus.
  const pressed = useRef(false);
  // The field took the focus by the middle button, which leaves its date
  // unselected to keep the X selection it pastes: that paste takes the whole date's place.
  const pasteOverAll = useRef(false);
  // A pick in the calendar or a step by Up or Down: the whole date is selected once it is shown.
  const selectShown = useRef(false);

  // A value set from outside while typing (a pick, a step) shows as the date.
  const text = typing !== null && valueOf(typing, follows) === value ? typing : shownText(value);
  const wrong = typing === null && value !== '' && !isWholeDate(value);

  const enter = (typed: string) => {
    setTyping(typed);
    onChange(valueOf(typed, follows));
  };

  const setDate = (date: string) => {
    setTyping(shownText(date));
    onChange(date);
  };

  // A paste, by Ctrl+V or by the middle button, goes where the selection is,
  // as typing does: over the whole date only when all of it is selected (or
  // the field is empty), over a part where that part is. The blanks and line
  // end a copy carries are left off. Read from the paste's input itself: the
  // middle button's paste event carries no clipboard data. It goes in as
  // typed text, through the engine's editing, so Undo and Redo take it back
  // and put it in again as they do typing; the field reads it from its input.
  useEffect(() => {
    const input = field.current;
    if (!input) return;
    const onBeforeInput = (e: InputEvent) => {
      if (e.inputType !== 'insertFromPaste' || e.data === null) return;
      e.preventDefault();
      const overAll = pasteOverAll.current;
      pasteOverAll.current = false;
      if (overAll) input.select();
      document.execCommand('insertText', false, e.data.trim());
      if (overAll) {
        // Selecting the old date made it the X selection: the pasted date,
        // selected for a moment, is that again; the caret ends behind it.
        input.setSelectionRange(0, input.value.length);
        input.setSelectionRange(input.value.length, input.value.length);
      }
    };
    input.addEventListener('beforeinput', onBeforeInput);
    return () => input.removeEventListener('beforeinput', onBeforeInput);
  }, []);

  // After a pick or a step the new date is drawn into the field, which drops
  // the selection made as it took the focus.
  useLayoutEffect(() => {
    if (!selectShown.current) return;
    selectShown.current = false;
    if (document.activeElement === field.current) field.current?.select();
  });

  // A press outside the field and its calendar closes the calendar.
  useEffect(() => {
    if (!picking) return;
    const onPress = (e: PointerEvent) => {
      if (!(e.target instanceof Node) || !box.current?.contains(e.target)) setPicking(false);
    };
    document.addEventListener('pointerdown', onPress, true);
    return () => document.removeEventListener('pointerdown', onPress, true);
  }, [picking]);

  const backToField = () => {
    setPicking(false);
    if (field.current) moveFocus(field.current, byKeyboardNow());
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    pasteOverAll.current = false;
    if (e.ctrlKey || e.metaKey) return;
    if (e.altKey) {
      if (e.key === 'ArrowDown') {
        e.preventDefault();
        setPicking(true);
      }
      return;
    }
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      // From a field without a date the first step is to today.
      setDate(isWholeDate(value) ? addDays(value, e.key === 'ArrowUp' ? 1 : -1) : todayIso());
      selectShown.current = true;
    }
  };

  return (
    <div ref={box} className={`relative ${className}`}>
      <input
        {...rest}
        ref={field}
        type="text"
        autoComplete="off"
        spellCheck={false}
        aria-invalid={wrong || undefined}
        aria-keyshortcuts="Alt+ArrowDown"
        placeholder={datePlaceholder(companyDateOrder())}
        disabled={disabled}
        value={text}
        className={`w-full py-2 pr-9 pl-3 ${wrong ? 'border-danger' : ''}`}
        // The whole date is selected, however the field is reached, so a date typed or pasted replaces it:
        // also the first press into it once it has the focus by a key or a pick in the calendar.
        onFocus={(e) => {
          // A pick has just set the text of its date.
          setTyping((typed) => typed ?? shownText(value));
          // A selection becomes the X primary selection, which the middle button is about to paste.
          if (middlePress.current) {
            middlePress.current = false;
            pasteOverAll.current = true;
          } else e.currentTarget.select();
        }}
        onMouseDown={(e) => {
          middlePress.current = e.button === 1;
          pasteOverAll.current = false;
          if (e.button !== 0 || pressed.current) return;
          e.preventDefault();
          e.currentTarget.focus();
          e.currentTarget.select();
          pressed.current = true;
        }}
        onBlur={() => {
          setTyping(null);
          pressed.current = false;
          middlePress.current = false;
          pasteOverAll.current = false;
        }}
        onChange={(e) => enter(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <button
        type="button"
        // The field is the one stop; the keyboard opens the calendar by Alt+Down.
        tabIndex={-1}
        aria-label="Kalender"
        title="Kalender (Alt+Omlaag)"
        disabled={disabled}
        onMouseDown={(e) => e.preventDefault()}
        // A double click opens it once and leaves it open.
        onClick={onPress(() => setPicking((open) => !open))}
        className="absolute inset-y-0 right-0 flex w-9 items-center justify-center text-text-secondary hover:text-text-primary disabled:opacity-50"
      >
        <CalendarDays size={16} />
      </button>
      {picking && !disabled && field.current && (
        <DateCalendar
          value={value}
          anchor={field.current}
          onPick={(date) => {
            setDate(date);
            selectShown.current = true;
            backToField();
          }}
          onCancel={backToField}
        />
      )}
    </div>
  );
}
