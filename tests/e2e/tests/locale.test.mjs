// On a system in another language the window stays Dutch: a date typed the
// Dutch way is stored as the day the user meant.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, makeUser, onboard, startDriven, waitFor } from '../lib/harness.mjs';

const bodyText = (driver) => driver.executeScript('return document.body.innerText');
const waitText = (driver, text) => waitFor(`the text ${text}`, async () => (await bodyText(driver)).includes(text));

async function field(driver, label) {
  const id = await driver.findElement(By.xpath(`//label[normalize-space(.)=${JSON.stringify(label)}]`)).getAttribute('for');
  return driver.findElement(By.id(id));
}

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
    await date.sendKeys(Key.HOME, '01/12/2026');
    assert.equal(await driver.executeScript('return arguments[0].value', date), '2026-12-01');

    await driver.findElement(By.css('[aria-label="Omschrijving regel 1"]')).sendKeys('Lunch met klant');
    await driver.findElement(By.css('[aria-label="Prijs per stuk regel 1"]')).sendKeys('12,50', Key.TAB);
    await (await buttonNamed(driver, 'Opslaan')).click();
    const stored = await waitFor('the stored expense', async () => (await call(driver, 'get_expenses'))[0]);
    assert.equal(stored.date, '2026-12-01');
  });
});
