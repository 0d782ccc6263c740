// WebKit shows the keyboard's focus outline on a focus that a script moves
// only when the focus it moves from showed one. A script that moves the focus
// for a key says so outright. (`focusVisible` is not in TypeScript's DOM types yet.)

/** Moves the focus as the keyboard would, with the outline when `byKeyboard`. */
export function moveFocus(element: HTMLElement, byKeyboard = true, preventScroll = false): void {
  element.focus({ focusVisible: byKeyboard, preventScroll } as FocusOptions);
}

// Whether the user's last input was a key, not a pointer press: a focus that
// a script moves for him shows the outline only then. Followed from the
// page's start, so a screen drawn after the key, or a page key pressed
// before the frame was there, counts too.
let keyLast = true;

/** Whether the user works by keyboard: his last input was a key (or he has given none yet). */
export const byKeyboardNow = (): boolean => keyLast;

/** Follows the user's last input, before any handler of the page sees it. Answers the uninstaller. */
export function followInput(target: Window = window): () => void {
  const onKey = () => {
    keyLast = true;
  };
  const onPointer = () => {
    keyLast = false;
  };
  target.addEventListener('keydown', onKey, true);
  target.addEventListener('pointerdown', onPointer, true);
  return () => {
    target.removeEventListener('keydown', onKey, true);
    target.removeEventListener('pointerdown', onPointer, true);
  };
}

// WebKitGTK names the key of Shift+Tab "Unidentified" (X sends it as ISO_Left_Tab); its code is still Tab.
export const isTab = (e: KeyboardEvent) => e.key === 'Tab' || e.code === 'Tab';

const CONTROLS = 'a[href], button, input:not([type="hidden"]), select, textarea, [tabindex]';

/** Whether the keyboard can reach the element: there, in a shown screen, and enabled. */
export function reachable(element: Element): element is HTMLElement {
  return element instanceof HTMLElement && element.isConnected && element.closest('[hidden]') === null && !element.matches(':disabled');
}

/** Where Tab stops inside `root`, in its order: the controls, or those of them `selector` names. */
export function tabStops(root: Element, selector = CONTROLS): HTMLElement[] {
  return [...root.querySelectorAll(selector)].filter((el): el is HTMLElement => reachable(el) && el.tabIndex >= 0);
}
