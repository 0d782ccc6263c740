// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, expect, it } from 'vitest';
import { ScreenShownContext } from '../lib/screenShown';
import { byText, render, unmountAll } from '../test/render';
import { ModalDialog } from './ModalDialog';

afterEach(unmountAll);

let cover: (covered: boolean) => void = () => {};

/** A screen with its dialog open, and the screen that may come in front of it. */
function Screens() {
  const [covered, setCovered] = useState(false);
  cover = setCovered;
  return (
    <>
      <button type="button">Voorgrond</button>
      <ScreenShownContext.Provider value={!covered}>
        <button type="button">Archiveren</button>
        <ModalDialog title="Omzetten" onClose={() => {}}>
          <button type="button">Annuleren</button>
        </ModalDialog>
      </ScreenShownContext.Provider>
    </>
  );
}

it('holds nothing while its screen is covered, and the page around it again once it is shown', async () => {
  await render(<Screens />);
  expect(byText('button', 'Voorgrond')!.closest('[inert]')).not.toBeNull();
  await act(async () => cover(true));
  expect(document.querySelector('[inert]')).toBeNull();
  await act(async () => cover(false));
  expect(byText('button', 'Archiveren')!.closest('[inert]')).not.toBeNull();
  expect(byText('button', 'Annuleren')!.closest('[inert]')).toBeNull();
});
