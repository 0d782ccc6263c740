// @vitest-environment jsdom
import { act, useEffect } from 'react';
import { afterEach, expect, it, vi } from 'vitest';
import { ModalDialog } from '../components/ModalDialog';
import { useToast } from '../lib/toast';
import { byText, click, render, unmountAll } from '../test/render';
import { ToastProvider } from './ToastProvider';

afterEach(unmountAll);

/** A screen with its dialog open, and a toast shown above it. */
function DialogWithToast({ onClose, onShow }: { onClose: () => void; onShow: () => void }) {
  const showToast = useToast();
  useEffect(() => showToast({ message: 'PDF opgeslagen als OFF-2026-001.pdf', actions: [{ label: 'Openen', onClick: onShow }] }), [showToast, onShow]);
  return (
    <>
      <button type="button">Archiveren</button>
      <ModalDialog title="Omzetten naar factuur" onClose={onClose}>
        <button type="button">Annuleren</button>
      </ModalDialog>
    </>
  );
}

const toast = () => document.querySelector('[role="status"]');
const inToast = (label: string) => [...toast()!.querySelectorAll('button')].find((b) => b.textContent === label || b.title === label)!;

it('keeps a toast live over a dialog: its buttons take their presses, and the focus stays in the dialog', async () => {
  const onClose = vi.fn();
  const onShow = vi.fn(() => false);
  await render(
    <ToastProvider>
      <DialogWithToast onClose={onClose} onShow={onShow} />
    </ToastProvider>,
  );
  await act(async () => byText('button', 'Annuleren')!.focus());
  expect(byText('button', 'Archiveren')!.closest('[inert]')).not.toBeNull();

  for (const label of ['Openen', 'Sluiten']) {
    const button = inToast(label);
    expect(button.closest('[inert]'), label).toBeNull();
    const down = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    await act(async () => void button.dispatchEvent(down));
    expect(down.defaultPrevented, `a press on ${label} leaves the focus`).toBe(true);
    await click(button);
    expect(document.activeElement).toBe(byText('button', 'Annuleren'));
  }
  expect(onShow).toHaveBeenCalledOnce();
  expect(toast()).toBeNull();
  expect(onClose).not.toHaveBeenCalled();
});
