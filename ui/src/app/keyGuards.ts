// A key held on a button presses it again with every repeat, and WebKit keeps
// the focus, and delivers keys, to a button inside a screen that another one
// now covers. Both would start an action again, out of sight.

/**
 * What Enter or Space presses, a list row that opens its record among them;
 * text fields and choices are left alone, where a held key keeps typing.
 */
const PRESSABLE =
  'button, a[href], [role="button"], [role="link"], [data-opens-record], input[type="button"], input[type="submit"], input[type="reset"]';

/** A repeat of a held Enter or Space on something it presses. */
function isHeldPress(event: KeyboardEvent): boolean {
  if (!event.repeat || (event.key !== 'Enter' && event.key !== ' ')) return false;
  const target = event.target;
  return target instanceof HTMLElement && target.matches(PRESSABLE) && !target.isContentEditable;
}

/** A key aimed at something inside a hidden (covered) screen. */
function inCoveredScreen(event: Event): boolean {
  return event.target instanceof Element && event.target.closest('[hidden]') !== null;
}

/**
 * A stopped key does nothing in the page. A shortcut with Ctrl, Alt or Meta is
 * not marked as handled, though: the window gives the menu only the keys the
 * page leaves unhandled.
 */
function stop(event: KeyboardEvent): void {
  if (!event.ctrlKey && !event.altKey && !event.metaKey) event.preventDefault();
  event.stopImmediatePropagation();
}

/**
 * Stops, before any handler of the page sees them, the repeats of a held
 * press and every key aimed into a covered screen. Answers the uninstaller.
 */
export function installKeyGuards(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (isHeldPress(event) || inCoveredScreen(event)) stop(event);
  };
  const onOtherKey = (event: KeyboardEvent) => {
    if (inCoveredScreen(event)) stop(event);
  };
  target.addEventListener('keydown', onKeyDown, true);
  target.addEventListener('keypress', onOtherKey, true);
  target.addEventListener('keyup', onOtherKey, true);
  return () => {
    target.removeEventListener('keydown', onKeyDown, true);
    target.removeEventListener('keypress', onOtherKey, true);
    target.removeEventListener('keyup', onOtherKey, true);
  };
}
