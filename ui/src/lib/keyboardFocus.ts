// WebKit shows the keyboard's focus outline on a focus that a script moves
// only when the focus it moves from showed one. A script that moves the focus
// for a key says so outright. (`focusVisible` is not in TypeScript's DOM types yet.)

/** Moves the focus as the keyboard would, with the outline when `byKeyboard`. */
export function moveFocus(element: HTMLElement, byKeyboard = true): void {
  element.focus({ focusVisible: byKeyboard } as FocusOptions);
}
