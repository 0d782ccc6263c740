// Menu keys pressed before the page listens for their events, as real key
// presses through the window, at once after a start. Each acts once, in the
// order pressed, on the page that then listens.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { byTestId, keyboardIn, menuEventsHad, onboardedProgram, pageAtRest, pressKeysBeforeThePage, sleep, startDriven, waitFor } from '../lib/harness.mjs';

// The menu events the page shown has had since it started, oldest first.
const eventsHad = async (driver) => (await driver.executeScript('return window.__ledgrinReceived()')).events.map((e) => e.name);

// The pages of the frame: the one shown, or the one a front screen covers
// and shows again once it closes.
const framePages = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('main[data-testid^=\"page-\"]')].map((m) => m.dataset.testid)");

describe('menu keys pressed at once after a start', () => {
  const program = onboardedProgram();

  // A new quote opened from the menu puts the quote list beneath it, and a
  // page key with an editor in front changes only the page beneath: which
  // list the editor covers tells the order the two acted in. Whether both
  // keys come before the page listens depends on how quick the start is: a
  // few starts of each order.
  test('two menu keys pressed before the page listens act in the order pressed, each once', async () => {
    const orders = [
      { keys: ['ctrl+shift+o', 'ctrl+4'], events: ['menu:new_offerte', 'menu:navigate'], beneath: 'page-invoices' },
      { keys: ['ctrl+4', 'ctrl+shift+o'], events: ['menu:navigate', 'menu:new_offerte'], beneath: 'page-offertes' },
    ];
    for (let start = 0; start < 3; start++) {
      for (const { keys, events, beneath } of orders) {
        await program.session.stop();
        program.session = await startDriven(program.user);
        const { driver, pid } = program.session;
        pressKeysBeforeThePage(pid, keys[0]);
        // The user's pace between the two keys.
        await sleep(200);
        pressKeysBeforeThePage(pid, keys[1]);
        // Both had, in whichever order, so a wrong one fails on the order.
        for (const event of events) await menuEventsHad(driver, event);
        await pageAtRest(driver);
        assert.deepEqual(await eventsHad(driver), events, `${keys.join(' then ')}: the events the page had`);
        await byTestId(driver, 'front-offerte_editor');
        await waitFor('the keyboard in the new quote', () => keyboardIn(driver, 'front-offerte_editor'));
        assert.deepEqual(await framePages(driver), [beneath], `${keys.join(' then ')}: the page beneath the new quote`);
      }
    }
  });
});
