// What a user types while a save waits for its answer (another program holds
// the database a moment) stays on the screen once the save answers, counts as
// unsaved, and the next "Opslaan" stores it: in the invoice editor, and in the
// relation editor, which would otherwise close on its save.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import {
  buttonNamed,
  byAriaLabel,
  byTestId,
  call,
  clickAt,
  fieldByLabel,
  holdDatabase,
  inScreen,
  makeUser,
  onboard,
  pageAtRest,
  pressAtOnce,
  startDriven,
  startOnDashboard,
  typeKeys,
  waitFor,
} from '../lib/harness.mjs';

const xpathText = (text) => JSON.stringify(text);
const titled = (driver, screen, title) => inScreen(driver, `front-${screen}`, By.xpath(`.//h1[normalize-space(.)=${xpathText(title)}]`));

// The names of the page's bridge calls still waiting for their answer.
const pending = (driver) => driver.executeScript('return window.__ledgrinCalls().pending.map((c) => c.name)');

// Rows of the database, read by a program of its own.
const rows = (database, sql) => JSON.parse(execFileSync('sqlite3', ['-json', database, sql]).toString() || '[]');

describe('input typed while a save waits', () => {
  let user;
  let session;
  let driver;
  let database;
  const year = String(new Date().getUTCFullYear());

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    const company = await onboard(driver, user);
    database = path.join(user.home, 'Administratie', 'ledgrin.db');
    await call(driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Van Dijk Installaties', trade_name: null, legal_form: 'bv', address: null,
        country: null, vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  beforeEach(() => startOnDashboard(driver));

  // Presses "Opslaan" while another program holds the database, and does
  // `typing` once the save's `command` waits for it; lets go after that.
  async function saveWhileTyping(command, typing) {
    const held = await holdDatabase(database);
    try {
      await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
      await waitFor(`${command} waiting`, async () => (await pending(driver)).includes(command));
      await typing();
      assert.ok((await pending(driver)).includes(command), `${command} still waiting once the page had the keys`);
    } finally {
      await held.release();
    }
  }

  const saveEnabled = () => waitFor('"Opslaan" enabled', async () => (await buttonNamed(driver, 'Opslaan')).isEnabled());

  test('an invoice: a line\'s description and the notes typed during the save stay, unsaved, and the next save stores them', async () => {
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    await (await (await fieldByLabel(driver, 'Klant *')).findElement(By.xpath('./option[normalize-space(.)="Van Dijk Installaties"]'))).click();
    await clickAt(driver, session.pid, await byAriaLabel(driver, 'Omschrijving regel 1'));
    await pressAtOnce(session.pid, [{ type: 'Advies' }, { keys: ['Tab'] }, { type: '2' }, { keys: ['Tab'] }, { type: '150' }, { keys: ['Tab'] }]);

    await saveWhileTyping('create_invoice_with_lines', async () => {
      await clickAt(driver, session.pid, await byAriaLabel(driver, 'Omschrijving regel 1'));
      // From the line's description to its end, then on past quantity, price and VAT rate to the notes.
      await pressAtOnce(session.pid, [{ keys: ['ctrl+End'] }, { type: ' en meer' }, { keys: ['Tab', 'Tab', 'Tab', 'Tab'] }, { type: 'Graag snel' }]);
    });

    await titled(driver, 'invoice_editor', `Factuur INV-${year}-0001`);
    await pageAtRest(driver);
    assert.equal(await (await byAriaLabel(driver, 'Omschrijving regel 1')).getAttribute('value'), 'Advies en meer');
    assert.equal(await (await fieldByLabel(driver, 'Notities')).getAttribute('value'), 'Graag snel');
    await saveEnabled();
    // What the first save stored: the form as it was sent.
    assert.deepEqual(rows(database, 'SELECT notes FROM invoices'), [{ notes: null }]);
    assert.deepEqual(rows(database, 'SELECT description FROM invoice_lines'), [{ description: 'Advies' }]);

    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await waitFor('nothing left to save', async () =>
      (await (await buttonNamed(driver, 'Opslaan')).getAttribute('title')) === 'Geen wijzigingen om op te slaan.');
    assert.deepEqual(rows(database, 'SELECT invoice_number, notes FROM invoices'), [{ invoice_number: `INV-${year}-0001`, notes: 'Graag snel' }]);
    assert.deepEqual(rows(database, 'SELECT description, quantity, unit_price FROM invoice_lines'), [
      { description: 'Advies en meer', quantity: 2, unit_price: 15000 },
    ]);
    assert.equal(await (await byAriaLabel(driver, 'Omschrijving regel 1')).getAttribute('value'), 'Advies en meer');
  });

  test('a new relation: a KvK number typed during the save keeps the editor open on the relation made, and the next save stores it', async () => {
    await (await byTestId(driver, 'nav-businesses')).click();
    await (await buttonNamed(driver, 'Nieuwe Relatie')).click();
    await titled(driver, 'business_editor', 'Nieuwe Relatie Toevoegen');
    await clickAt(driver, session.pid, await fieldByLabel(driver, 'Bedrijfsnaam'));
    await typeKeys(session.pid, 'Bakkerij Noord');

    // The save reads the company first, and waits there.
    await saveWhileTyping('get_company', async () => {
      await clickAt(driver, session.pid, await fieldByLabel(driver, 'KvK-nummer'));
      await typeKeys(session.pid, '12345678');
    });

    await titled(driver, 'business_editor', 'Relatie Bewerken');
    await pageAtRest(driver);
    assert.equal(await (await fieldByLabel(driver, 'Bedrijfsnaam')).getAttribute('value'), 'Bakkerij Noord');
    assert.equal(await (await fieldByLabel(driver, 'KvK-nummer')).getAttribute('value'), '12345678');
    assert.deepEqual(rows(database, "SELECT kvk_number FROM businesses WHERE name = 'Bakkerij Noord'"), [{ kvk_number: null }]);

    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    // Saved with nothing typed meanwhile, the editor closes as always.
    await waitFor('the editor closed', async () => (await driver.findElements(By.css('[data-testid="front-business_editor"]'))).length === 0);
    await byTestId(driver, 'page-businesses');
    // The relation made by the first save, not a second one.
    assert.deepEqual(rows(database, "SELECT kvk_number FROM businesses WHERE name = 'Bakkerij Noord'"), [{ kvk_number: '12345678' }]);
  });
});
