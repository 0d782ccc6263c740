// A first start: the onboarding screen, and a new administration made
// through it or through the bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { byTestId, buttonNamed, call, makeUser, onboard, saveScreenshot, startDriven, waitFor } from '../lib/harness.mjs';

const company = {
  name: 'Studio Noord',
  kvk_number: '12345678',
  vat_number: 'NL123456789B01',
  address: 'Havenstraat 4, 9711 AB Groningen',
  email: 'info@studionoord.nl',
  phone: '06-12345678',
  iban: 'NL91 ABNA 0417 1643 00',
};

// The stored company as far as onboarding fills it.
const onboarded = (record) => Object.fromEntries(Object.keys(company).map((k) => [k, record[k]]));

async function withSession(fn) {
  const user = makeUser();
  const session = await startDriven(user);
  try {
    await fn(user, session.driver);
  } finally {
    await session.stop();
    user.remove();
  }
}

test('a first start shows onboarding; a new administration made there opens the frame', () =>
  withSession(async (user, driver) => {
    const screen = await byTestId(driver, 'onboarding');
    assert.match(await screen.getText(), /Welkom bij Ledgrin/);
    await saveScreenshot(driver, 'onboarding');

    await (await buttonNamed(driver, 'Doorgaan')).click();
    for (const [field, value] of Object.entries(company)) await (await byTestId(driver, `onboarding-${field}`)).sendKeys(value);
    await (await buttonNamed(driver, 'Volgende')).click();

    // The folder dialog is answered from the answer file, as a user would pick it.
    const folder = path.join(user.home, 'Documents', 'Ledgrin');
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(user.answersFile, JSON.stringify([folder]));
    await (await byTestId(driver, 'onboarding-select-folder')).click();
    await waitFor('the chosen folder', async () => (await (await byTestId(driver, 'onboarding-folder')).getText()) === folder);
    assert.deepEqual(JSON.parse(fs.readFileSync(user.answersFile, 'utf8')), []);
    await (await buttonNamed(driver, 'Voltooien')).click();

    // The page reloads into the frame, on the Dashboard.
    const dashboard = await byTestId(driver, 'nav-dashboard', 15000);
    await byTestId(driver, 'page-dashboard');
    assert.equal(await dashboard.getAttribute('aria-current'), 'page');
    await saveScreenshot(driver, 'dashboard');

    assert.deepEqual(onboarded(await call(driver, 'get_company')), company);
    assert.deepEqual(await call(driver, 'check_onboarding'), { data_path: folder, initialized: true });
    assert.ok(fs.existsSync(path.join(folder, 'ledgrin.db')));
  }));

test('onboarding through the bridge, then reopening the database, gives the company', () =>
  withSession(async (user, driver) => {
    assert.deepEqual(onboarded(await onboard(driver, user, company)), company);
    assert.deepEqual(await call(driver, 'check_onboarding'), { data_path: path.join(user.home, 'Administratie'), initialized: true });
  }));
