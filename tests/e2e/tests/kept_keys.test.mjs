// Menu keys pressed before the page listens for their events, as real key
// presses through the window: at once after a start, and while the page is
// loaded again after its process was killed. Each acts once, in the order
// pressed, on the page that then listens.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { Capabilities } from 'selenium-webdriver/lib/capabilities.js';
import {
  binary, byTestId, focusSettles, freePort, isAlive, keyboardIn, makeUser, menuEventsHad, onboard, onboardedProgram, pageAtRest, pageProcessOf,
  pressKeysBeforeThePage, sleep, startDriven, startWebDriver, waitFor,
} from '../lib/harness.mjs';

// The menu events the page shown has had since it started, oldest first.
const eventsHad = async (driver) => (await driver.executeScript('return window.__ledgrinReceived()')).events.map((e) => e.name);

// The invoice list in front, the focus in its search field: its first
// field, outlined, as a page key leaves it.
async function invoiceListInFront(driver) {
  await focusSettles(driver, 'page-invoices', 'the focus in the search field of the invoice list', (f) => f.outlined && f.firstField);
  assert.equal(await driver.executeScript("return document.activeElement.hasAttribute('data-search-input')"), true);
}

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
        // The page beneath is drawn a moment after the editor in front.
        const pages = await waitFor('the page beneath the new quote drawn', async () => {
          const found = await framePages(driver);
          return found.length > 0 && found;
        });
        assert.deepEqual(pages, [beneath], `${keys.join(' then ')}: the page beneath the new quote`);
      }
    }
  });
});

// WebKitWebDriver ends its session when the page's process dies, and a
// program it started ends with it. So the program starts here, with
// automation allowed and the engine's remote inspector on a loopback port,
// and a driver given that port (--target) makes a session on the program as
// it is, again once the page is back.
async function startAttachable(user) {
  const inspector = await freePort();
  const env = { ...user.env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` };
  const program = spawn(binary, ['--automation'], { env, stdio: 'ignore' });
  const exited = new Promise((resolve) => program.on('exit', resolve));
  const { driverProcess, url } = await startWebDriver([`--target=127.0.0.1:${inspector}`], env);
  const sessions = [];
  return {
    pid: program.pid,
    // A session on the page the program shows now.
    async attach() {
      const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), new Capabilities());
      sessions.push(driver);
      return driver;
    },
    async stop() {
      for (const driver of sessions) await driver.quit().catch(() => {});
      if (isAlive(program.pid)) program.kill();
      await exited;
      driverProcess.kill();
    },
  };
}

// Waits until the driver has dropped this session, as it does once the
// page's process has died.
const droppedSession = (driver) =>
  waitFor('the driver to drop the session', async () => {
    try {
      await driver.getWindowHandle();
      return false;
    } catch (e) {
      if (e.name === 'NoSuchSessionError') return true;
      throw e;
    }
  });

describe('a menu key pressed while the page is loaded again after its process ended', () => {
  let user;
  let run;

  before(async () => {
    user = makeUser();
    const setUp = await startDriven(user);
    await onboard(setUp.driver, user).finally(() => setUp.stop());
  });

  after(async () => {
    await run?.stop();
    user?.remove();
  });

  test('Ctrl+4 pressed 0.1, 0.2 or 0.5 s after the kill shows the invoice list once the page is back', async () => {
    for (const delayMs of [100, 200, 500]) {
      // A start of its own each time: a second end soon after the first asks the user.
      await run?.stop();
      run = await startAttachable(user);
      const before = await run.attach();
      await byTestId(before, 'page-dashboard');
      // By then the page listens for every menu event.
      await pageAtRest(before);
      process.kill(await waitFor('the page process', () => pageProcessOf(run.pid)), 'SIGKILL');
      // The user's pace after the page went.
      await sleep(delayMs);
      pressKeysBeforeThePage(run.pid, 'ctrl+4');
      await droppedSession(before);
      const driver = await run.attach();
      await menuEventsHad(driver, 'menu:navigate');
      await pageAtRest(driver);
      assert.deepEqual(await eventsHad(driver), ['menu:navigate'], `${delayMs} ms after the kill`);
      await invoiceListInFront(driver);
    }
  });
});
