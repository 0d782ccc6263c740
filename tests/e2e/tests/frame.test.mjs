// The working frame: sidebar pages, the menu's navigation shortcuts as real
// key presses, and the colour theme across a restart.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { byTestId, makeUser, onboard, pressKeys, startDriven, waitFor } from '../lib/harness.mjs';

const PAGES = ['dashboard', 'businesses', 'offertes', 'invoices', 'expenses', 'vat', 'reports', 'settings'];

// The page shown, by the test id of the page and the sidebar's current item.
async function shownPage(driver) {
  return driver.executeScript(`
    const page = document.querySelectorAll('[data-testid^="page-"]');
    const current = document.querySelector('nav [aria-current="page"]');
    return page.length === 1 && current && current.dataset.testid === 'nav-' + page[0].dataset.testid.slice(5)
      ? page[0].dataset.testid.slice(5)
      : null;`);
}

const rootTheme = (driver) => driver.executeScript('return [...document.documentElement.classList].filter((c) => c === "light" || c === "dark")');
const storedTheme = (driver) => driver.executeScript('return localStorage.getItem("theme")');

describe('the working frame', () => {
  let user;
  let session;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    await onboard(session.driver, user);
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('every sidebar item shows its page', async () => {
    const { driver } = session;
    assert.equal(await shownPage(driver), 'dashboard');
    // From the end backwards, so every click changes the page.
    for (const page of [...PAGES.slice(1), 'dashboard']) {
      await (await byTestId(driver, `nav-${page}`)).click();
      await waitFor(`page ${page}`, async () => (await shownPage(driver)) === page);
    }
  });

  test('every navigation shortcut of the menu shows its page', async () => {
    const { driver } = session;
    const shortcuts = [
      ['ctrl+comma', 'settings'],
      ['ctrl+1', 'dashboard'],
      ['ctrl+2', 'businesses'],
      ['ctrl+3', 'offertes'],
      ['ctrl+4', 'invoices'],
      ['ctrl+5', 'expenses'],
      ['ctrl+6', 'reports'],
    ];
    for (const [keys, page] of shortcuts) {
      pressKeys(session.pid, keys);
      await waitFor(`${keys} to show ${page}`, async () => (await shownPage(driver)) === page);
    }
  });

  test('the theme toggles from the header and the menu, and survives a restart', async () => {
    let { driver } = session;
    assert.deepEqual(await rootTheme(driver), ['light']);
    const toggle = await byTestId(driver, 'theme-toggle');
    assert.equal(await toggle.getAttribute('aria-label'), 'Toggle theme');
    await toggle.click();
    await waitFor('dark', async () => (await rootTheme(driver)).join() === 'dark');
    assert.equal(await storedTheme(driver), 'dark');

    pressKeys(session.pid, 'ctrl+shift+d');
    await waitFor('light from the menu', async () => (await rootTheme(driver)).join() === 'light');
    await (await byTestId(driver, 'theme-toggle')).click();
    await waitFor('dark again', async () => (await storedTheme(driver)) === 'dark');

    // Same folders, so the same web view storage.
    await session.stop();
    session = await startDriven(user);
    driver = session.driver;
    await byTestId(driver, 'page-dashboard');
    assert.deepEqual(await rootTheme(driver), ['dark']);
  });
});
