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
    const dashboard = await byTestId(driver, 'nav-dashboard');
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

test('a start whose administration was moved away says which folder and why, and opens it once it is back', async () => {
  const user = makeUser();
  try {
    let session = await startDriven(user);
    let folder;
    try {
      const company = await onboard(session.driver, user);
      folder = (await call(session.driver, 'check_onboarding')).data_path;
      await call(session.driver, 'create_business', {
        business: { id: '', company_id: company.id, name: 'Vrylo BV', is_customer: true, is_supplier: false, is_active: true, created_at: '' },
      });
    } finally {
      await session.stop();
    }
    const configFile = path.join(user.configDir, 'config.json');
    const config = fs.readFileSync(configFile, 'utf8');
    const away = path.join(user.home, 'Elders');
    fs.renameSync(folder, away);

    session = await startDriven(user);
    const driver = session.driver;
    try {
      const problem = await byTestId(driver, 'onboarding-problem');
      assert.match(await problem.getText(), new RegExp(`De administratie in ${folder} kan niet worden geopend: de map bestaat niet \\(meer\\)\\.`));
      const screen = await byTestId(driver, 'onboarding');
      assert.doesNotMatch(await screen.getText(), /Welkom bij Ledgrin/);
      // The onboarding choices stay beside it.
      await byTestId(driver, 'onboarding-mode-new');
      await saveScreenshot(driver, 'onboarding-problem');

      // Trying again while it is still away changes nothing.
      await (await buttonNamed(driver, 'Opnieuw proberen')).click();
      await waitFor('the retry to end', async () => (await (await buttonNamed(driver, 'Opnieuw proberen')).isEnabled()));
      await byTestId(driver, 'onboarding-problem');
      assert.equal(fs.readFileSync(configFile, 'utf8'), config);

      fs.renameSync(away, folder);
      await (await buttonNamed(driver, 'Opnieuw proberen')).click();
      await byTestId(driver, 'page-dashboard');
      assert.deepEqual((await call(driver, 'get_businesses')).map((b) => b.name), ['Vrylo BV']);
      assert.equal(fs.readFileSync(configFile, 'utf8'), config);
    } finally {
      await session.stop();
    }
  } finally {
    user.remove();
  }
});
