import { X } from 'lucide-react';
import { useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { byKeyboardNow, isTab, moveFocus, tabStops } from '../lib/keyboardFocus';
import { onPress } from '../lib/oneAtATime';
import { useScreenShown } from '../lib/screenShown';

interface ModalDialogProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
}

/** The mark of a layer that lies above every dialog (the toasts): it stays live while one is open. */
export const ABOVE_DIALOGS = 'data-above-dialogs';

/** Makes everything in the page but `kept` (and what holds it) and the layers above dialogs inert; answers the undo. */
function inertAround(kept: Element): () => void {
  const made: Element[] = [];
  for (let node = kept; node.parentElement && node !== document.body; node = node.parentElement) {
    for (const sibling of node.parentElement.children) {
      if (sibling === node || sibling.hasAttribute('inert') || sibling.hasAttribute(ABOVE_DIALOGS)) continue;
      sibling.setAttribute('inert', '');
      made.push(sibling);
    }
  }
  return () => made.forEach((el) => el.removeAttribute('inert'));
}

/**
 * A modal panel over a dimmed window. It takes the focus when it opens and
 * hands it back to where it was when it closes; Escape, the cross and a click
 * on the backdrop close it. While its screen is in front, the page around it
 * is inert (but for the layers above dialogs, whose presses leave the focus
 * in the dialog) and Tab and Shift+Tab go round inside the panel. A close by the
 * pointer is a press of its own: the second press of the double click that
 * opened the dialog lands on the backdrop.
 */
export function ModalDialog({ title, onClose, children }: ModalDialogProps) {
  const titleId = useId();
  const box = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const shown = useScreenShown();
  // Read as the dialog is drawn, before the page around it goes inert and lets go of its focus.
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));

  // Only while its screen is in front: a covered screen's dialog leaves the screen in front of it live.
  useLayoutEffect(() => {
    const area = panel.current;
    const dialog = box.current;
    if (!shown || !dialog || !area) return;
    const release = inertAround(dialog);
    // Outside the dialog only a layer above it takes a press (a toast's button): the focus stays in the dialog.
    const onMouseDown = (e: MouseEvent) => {
      if (e.target instanceof Node && !dialog.contains(e.target)) e.preventDefault();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        close.current();
        return;
      }
      if (!isTab(e) || e.ctrlKey || e.altKey || e.metaKey) return;
      const stops = tabStops(area);
      const focused = document.activeElement;
      const inside = focused !== area && area.contains(focused);
      const first = stops[0] ?? area;
      const last = stops[stops.length - 1] ?? area;
      if (e.shiftKey && (!inside || focused === first)) {
        e.preventDefault();
        moveFocus(last);
      } else if (!e.shiftKey && (!inside || focused === last)) {
        e.preventDefault();
        moveFocus(first);
      }
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('mousedown', onMouseDown);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('mousedown', onMouseDown);
      release();
    };
  }, [shown]);

  // After the effect above, so that at the close the page is live again before the focus goes back.
  useLayoutEffect(() => {
    panel.current?.focus();
    return () => {
      // With the outline when the user works by keyboard.
      if (opener) moveFocus(opener, byKeyboardNow());
    };
  }, [opener]);

  return (
    <div ref={box} className="fixed inset-0 z-50 flex items-center justify-center p-4">
      <div
        data-testid="modal-backdrop"
        className="absolute inset-0 bg-black/50"
        // A press on the backdrop leaves the focus in the dialog.
        onMouseDown={(e) => e.preventDefault()}
        onClick={onPress(() => close.current())}
      />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className="relative flex max-h-[90vh] w-full max-w-[42rem] flex-col rounded-xl border border-border bg-surface shadow-lg focus:outline-none"
      >
        <div className="flex items-center justify-between gap-4 border-b border-border px-6 py-4">
          <h2 id={titleId} className="text-lg font-semibold text-text-primary">
            {title}
          </h2>
          <button
            type="button"
            aria-label="Sluiten"
            title="Sluiten"
            onClick={onPress(() => close.current())}
            className="rounded-md p-1 text-text-secondary hover:bg-bg hover:text-text-primary"
          >
            <X size={18} />
          </button>
        </div>
        <div className="overflow-y-auto px-6 py-5">{children}</div>
      </div>
    </div>
  );
}
