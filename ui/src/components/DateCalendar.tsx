import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { addDays, addMonths, calendarDate, dateParts, dayNumber, daysInMonth, isWholeDate, todayIso } from '../lib/dates';
import { byKeyboardNow, isTab, moveFocus } from '../lib/keyboardFocus';
import { monthNames } from '../lib/vocab';

// The calendar is Dutch whatever the system's language: weeks from Monday,
// Dutch month and day names.
const WEEKDAYS = [
  ['ma', 'maandag'], ['di', 'dinsdag'], ['wo', 'woensdag'], ['do', 'donderdag'],
  ['vr', 'vrijdag'], ['za', 'zaterdag'], ['zo', 'zondag'],
] as const;

// The weekday names and the days of the months beside: set back from the
// month's own days, yet read as easily as any text (4.5:1 and more against
// the panel, also under the pointer); the light theme's faintest grey is not.
const FAINT = 'text-text-secondary dark:text-text-muted';

/** 0 for Monday to 6 for Sunday; 1 January 1970 was a Thursday. */
const weekdayOf = (date: string) => (((dayNumber(date) + 3) % 7) + 7) % 7;

/** The Monday-to-Sunday weeks that hold every day of the month. */
function weeksOf(year: number, month: number): string[][] {
  const first = calendarDate(year, month, 1);
  let day = addDays(first, -weekdayOf(first));
  const last = calendarDate(year, month, daysInMonth(year, month));
  const weeks: string[][] = [];
  while (day <= last) {
    const week: string[] = [];
    for (let i = 0; i < 7; i++, day = addDays(day, 1)) week.push(day);
    weeks.push(week);
  }
  return weeks;
}

const spokenDate = (date: string): string => {
  const [y, m, d] = dateParts(date);
  return `${WEEKDAYS[weekdayOf(date)][1]} ${d} ${monthNames[m - 1]} ${y}`;
};

interface DateCalendarProps {
  /** "YYYY-MM-DD", or any other text when the field holds no whole date. */
  value: string;
  /** The field it opens under. */
  anchor: HTMLElement;
  onPick: (date: string) => void;
  /** Closed without a pick: by Escape or Tab. */
  onCancel: () => void;
}

const KEY_STEPS: Record<string, (date: string, shift: boolean) => string> = {
  ArrowLeft: (d) => addDays(d, -1),
  ArrowRight: (d) => addDays(d, 1),
  ArrowUp: (d) => addDays(d, -7),
  ArrowDown: (d) => addDays(d, 7),
  Home: (d) => addDays(d, -weekdayOf(d)),
  End: (d) => addDays(d, 6 - weekdayOf(d)),
  PageUp: (d, shift) => addMonths(d, shift ? -12 : -1),
  PageDown: (d, shift) => addMonths(d, shift ? 12 : 1),
};

/**
 * A month to pick a day from, under its field. It takes the focus on the
 * field's date (or today): the arrows move the day, Page Up and Page Down the
 * month, Enter, Space or a click picks, Escape and Tab close it unchanged.
 */
export function DateCalendar({ value, anchor, onPick, onCancel }: DateCalendarProps) {
  const titleId = useId();
  const today = todayIso();
  const [focused, setFocused] = useState(() => (isWholeDate(value) ? value : today));
  const panel = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  const [year, month] = dateParts(focused);

  // Fixed to the window beside its field, so a card or dialog that scrolls
  // doesn't clip it; above the field when there is no room below.
  useLayoutEffect(() => {
    const follow = () => {
      const box = panel.current;
      if (!box) return;
      const field = anchor.getBoundingClientRect();
      const { offsetWidth: width, offsetHeight: height } = box;
      const below = field.bottom + 4;
      const top = below + height <= window.innerHeight || field.top - height - 4 < 0 ? below : field.top - height - 4;
      setPlace({ top, left: Math.max(4, Math.min(field.left, window.innerWidth - width - 4)) });
    };
    follow();
    window.addEventListener('resize', follow);
    window.addEventListener('scroll', follow, true);
    return () => {
      window.removeEventListener('resize', follow);
      window.removeEventListener('scroll', follow, true);
    };
  }, [anchor]);

  // Once placed: a hidden panel's day takes no focus.
  const placed = place !== null;
  useEffect(() => {
    const day = panel.current?.querySelector<HTMLElement>(`[data-day="${focused}"]`);
    if (placed && day && document.activeElement !== day) moveFocus(day, byKeyboardNow(), true);
  }, [focused, placed]);

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // Kept from the screen around it: Escape would close a dialog or an editor.
    if (e.key === 'Escape' || isTab(e.nativeEvent)) {
      e.preventDefault();
      e.stopPropagation();
      onCancel();
      return;
    }
    const step = KEY_STEPS[e.key];
    if (!step) return;
    e.preventDefault();
    e.stopPropagation();
    setFocused(step(focused, e.shiftKey));
  };

  const stepMonth = (months: number) => setFocused(addMonths(focused, months));
  const monthButton = 'rounded-md p-1 text-text-secondary hover:bg-bg hover:text-text-primary';

  return (
    <div
      ref={panel}
      role="dialog"
      aria-labelledby={titleId}
      onKeyDown={onKeyDown}
      style={{ position: 'fixed', top: place?.top ?? 0, left: place?.left ?? 0, visibility: place ? 'visible' : 'hidden' }}
      className="z-50 w-72 rounded-lg border border-border bg-surface p-3 text-text-primary shadow-lg"
    >
      <div className="mb-2 flex items-center justify-between">
        {/* Page Up and Page Down do this by keyboard; the grid is the one stop. */}
        <button type="button" tabIndex={-1} aria-label="Vorige maand" className={monthButton} onClick={() => stepMonth(-1)}>
          <ChevronLeft size={18} />
        </button>
        <h2 id={titleId} aria-live="polite" className="text-sm font-semibold">
          {`${monthNames[month - 1]} ${year}`}
        </h2>
        <button type="button" tabIndex={-1} aria-label="Volgende maand" className={monthButton} onClick={() => stepMonth(1)}>
          <ChevronRight size={18} />
        </button>
      </div>
      <table role="grid" aria-labelledby={titleId} className="w-full border-collapse text-center text-sm">
        <thead>
          <tr>
            {WEEKDAYS.map(([short, long]) => (
              <th key={short} scope="col" abbr={long} className={`pb-1 text-xs font-medium ${FAINT}`}>
                {short}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {weeksOf(year, month).map((week) => (
            <tr key={week[0]}>
              {week.map((day) => {
                const picked = day === value;
                const inMonth = dateParts(day)[1] === month;
                return (
                  <td key={day} role="gridcell" aria-selected={picked} className="p-0.5">
                    <button
                      type="button"
                      data-day={day}
                      tabIndex={day === focused ? 0 : -1}
                      aria-label={spokenDate(day)}
                      aria-current={day === today ? 'date' : undefined}
                      onClick={() => onPick(day)}
                      className={`h-8 w-8 rounded-md ${
                        picked
                          ? 'bg-accent-primary font-semibold text-white'
                          : `hover:bg-bg ${inMonth ? 'text-text-primary' : FAINT} ${day === today ? 'font-semibold underline' : ''}`
                      }`}
                    >
                      {dateParts(day)[2]}
                    </button>
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
