// On a system in another language the window stays Dutch: a date typed the
// Dutch way is stored as the day the user meant. The menu's standard items
// speak the desktop's language.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, makeUser, onboard, shown, startDriven, startPlain, waitFor } from '../lib/harness.mjs';

const bodyText = (driver) => driver.executeScript('return document.body.innerText');
const waitText = (driver, text) => waitFor(`the text ${text}`, async () => (await bodyText(driver)).includes(text));

// The shown form control of this visible label (label[for]), once it is drawn.
const field = (driver, label) =>
  shown(driver, By.xpath(`//*[@id=//label[normalize-space(.)=${JSON.stringify(label)}]/@for]`), `the field ${label}`);

describe('an English system', () => {
  let user;
  let session;

  before(async () => {
    user = makeUser();
    Object.assign(user.env, { LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8', LANGUAGE: 'en_US:en' });
    session = await startDriven(user);
    await onboard(session.driver, user);
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a receipt date typed as 01/12/2026 is the first of December', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-expenses')).click();
    await byTestId(driver, 'page-expenses');
    await (await buttonNamed(driver, 'Nieuwe Uitgave')).click();
    await byTestId(driver, 'front-expense_editor');
    await waitText(driver, 'Uitgavegegevens');

    const date = await field(driver, 'Datum *');
    await date.click();
    await date.sendKeys('01/12/2026', Key.TAB);
    assert.equal(await driver.executeScript('return arguments[0].value', date), '01-12-2026');

    await (await shown(driver, By.css('[aria-label="Omschrijving regel 1"]'))).sendKeys('Lunch met klant');
    await (await shown(driver, By.css('[aria-label="Prijs per stuk regel 1"]'))).sendKeys('12,50', Key.TAB);
    await (await buttonNamed(driver, 'Opslaan')).click();
    const stored = await waitFor('the stored expense', async () => (await call(driver, 'get_expenses'))[0]);
    assert.equal(stored.date, '2026-12-01');
  });
});

// The menu bar as the program publishes it on its session bus: each item's
// label, menu by menu. A bus of its own, so the program registers there.
async function publishedMenu(user) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve) => bus.stdout.once('data', (d) => resolve(String(d).trim())));
  const run = startPlain({ ...user, env: { ...user.env, DBUS_SESSION_BUS_ADDRESS: address } });
  try {
    const reply = await waitFor('the published menu bar', () => {
      try {
        const args = ['call', '--address', address, '--dest', 'nl.morvik.ledgrin', '--object-path',
          '/nl/morvik/ledgrin/menus/menubar', '--method', 'org.gtk.Menus.Start', `[${[...Array(64).keys()]}]`];
        return execFileSync('gdbus', args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
      } catch {
        return false;
      }
    });
    return [...reply.matchAll(/'label': <'((?:[^'\\]|\\.)*)'>/g)].map((m) => m[1]);
  } finally {
    run.child.kill();
    await run.exited;
    bus.kill();
  }
}

describe('the menu bar on a Dutch and on an English desktop', () => {
  // The toolkit's own labels of the standard items, as its catalogues give them.
  const standard = {
    'nl_NL.UTF-8': ['A_fsluiten', '_Ongedaan maken', 'Op_nieuw', 'K_nippen', '_Kopiëren', '_Plakken', '_Alles selecteren',
      '_Schermvullend', 'Minimaliseren', 'Sl_uiten'],
    'C.UTF-8': ['_Quit', '_Undo', '_Redo', 'Cu_t', '_Copy', '_Paste', 'Select _All', '_Fullscreen', 'Minimize', '_Close'],
  };
  let locales;

  before(() => {
    // The machine may lack the Dutch locale: compile it into a folder of the test's own.
    locales = fs.mkdtempSync(path.join(os.tmpdir(), 'ledgrin-locales-'));
    execFileSync('localedef', ['-i', 'nl_NL', '-f', 'UTF-8', path.join(locales, 'nl_NL.UTF-8')], { stdio: 'ignore' });
  });

  after(() => fs.rmSync(locales, { recursive: true, force: true }));

  for (const [lang, labels] of Object.entries(standard)) {
    test(`under ${lang} the standard items carry the toolkit's labels, About its own`, async () => {
      const user = makeUser();
      Object.assign(user.env, { LANG: lang, LC_ALL: '', LANGUAGE: '', LOCPATH: locales });
      const shown = await publishedMenu(user);
      for (const label of labels) assert.ok(shown.includes(label), `${label} is not in the menu: ${shown.join(', ')}`);
      // The application menu's title and its two About items.
      assert.equal(shown.filter((l) => l === 'Ledgrin').length, 3);
      assert.ok(shown.includes('Nieuwe factuur'));
      user.remove();
    });
  }
});
