// Relations as a user keeps them: create one through the editor and find it,
// its detail with an invoice, contact persons with one primary, deletions
// that the program allows or refuses, and a save of one another program
// removed meanwhile.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, makeUser, onboard, pressKeys, saveScreenshot, shown, startDriven, startOnDashboard, waitFor } from '../lib/harness.mjs';
import { field, typeInto as type } from '../lib/settings.mjs';

const xpathText = (text) => JSON.stringify(text);

// Empties the field with key presses, as a person does.
async function emptyField(input) {
  await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
}

const click = async (driver, label) => (await buttonNamed(driver, label)).click();

const bodyText = (driver) => driver.findElement(By.css('body')).getText();

// Runs SQL on the database as another program would (a second run on the data
// folder, a repair tool), waiting out a write of the program under way.
const sqlite = (database, sql) =>
  JSON.parse(execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', database, sql]).toString() || '[]');

async function waitForText(driver, text) {
  await waitFor(JSON.stringify(text), async () => (await bodyText(driver)).includes(text));
}

// The page's message boxes: still shown natively, and their texts kept for the test.
const ALERT_SPY = `window.__alerts = [];
  const shown = window.alert.bind(window);
  window.alert = (m) => { window.__alerts.push(String(m)); shown(m); };`;
const alerts = (driver) => driver.executeScript('return window.__alerts');

// Does what shows a message box, and answers the box's text.
async function messageAfter(driver, action) {
  const before = (await alerts(driver)).length;
  await action();
  await waitFor('a message box', async () => (await alerts(driver)).length > before);
  return (await alerts(driver)).at(-1);
}

// Each part shown somewhere in this text.
// Waits until the screen with this test id shows each part: a screen is
// drawn before all its figures are in.
async function assertShows(driver, id, parts) {
  let text = '';
  await waitFor(`${id} to show its parts`, async () => {
    text = await (await byTestId(driver, id)).getText();
    return parts.every((part) => text.includes(part));
  }).catch(() => {
    for (const part of parts) assert.ok(text.includes(part), `${JSON.stringify(part)} in ${JSON.stringify(text)}`);
  });
}

// The table row that shows this relation, once the list has drawn it.
const row = (driver, name) => shown(driver, By.xpath(`//tr[td[normalize-space(.)=${xpathText(name)}]]`), `the row of ${name}`);

// Clicks the cell of this relation's row, opening its detail; a list that
// redraws meanwhile is searched again.
const openRow = (driver, name) =>
  waitFor(`the row of ${name} clicked`, async () => {
    const cell = await (await row(driver, name)).findElement(By.xpath(`.//td[normalize-space(.)=${xpathText(name)}]`));
    await cell.click();
    return true;
  });

function localToday() {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

describe('relations', () => {
  let user;
  let session;
  let driver;
  let company;
  let relation;

  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    company = await onboard(driver, user);
  });

  // Each test from a Dashboard loaded anew (no screen a test before left, no
  // answer it left unused), its message boxes kept.
  beforeEach(async () => {
    answer();
    await startOnDashboard(driver);
    await driver.executeScript(ALERT_SPY);
  });

  // The relations list, drawn with the relation of the first test.
  async function openList() {
    await (await byTestId(driver, 'nav-businesses')).click();
    await byTestId(driver, 'page-businesses');
    await waitForText(driver, 'Bakkerij Zoet');
  }

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a relation made in the editor is found by search; a KvK number of 7 digits is refused', async () => {
    await (await byTestId(driver, 'nav-businesses')).click();
    await byTestId(driver, 'page-businesses');
    await waitForText(driver, 'Geen relaties gevonden');
    await click(driver, 'Nieuwe Relatie');
    await byTestId(driver, 'front-business_editor');
    await waitForText(driver, 'Nieuwe Relatie Toevoegen');

    await type(driver, 'Bedrijfsnaam', 'Bakkerij Zoet');
    await type(driver, 'KvK-nummer', '8765 4321');
    await type(driver, 'Straat', 'Keizersgracht');
    await type(driver, 'Huisnummer', '124');
    await type(driver, 'Postcode', '1015 CJ');
    await type(driver, 'Plaats', 'Amsterdam');
    await type(driver, 'Btw-identificatienummer', 'nl 0000 00000 b01');
    await type(driver, 'Website', 'bakkerijzoet.nl');
    await click(driver, 'Opslaan');
    await byTestId(driver, 'page-businesses');

    const [stored] = await call(driver, 'get_businesses');
    relation = stored;
    assert.equal(stored.name, 'Bakkerij Zoet');
    assert.equal(stored.kvk_number, '87654321');
    assert.equal(stored.vat_number, 'NL000000000B01');
    assert.equal(stored.address, 'Keizersgracht 124, 1015 CJ Amsterdam');
    assert.equal(stored.country, 'NL');
    assert.equal(stored.is_customer, true);

    // Another relation, so the search has something to leave out.
    await call(driver, 'create_business', {
      business: { ...stored, id: '', name: 'Drukkerij Noord', kvk_number: '11112222', is_customer: false, is_supplier: true, created_at: '' },
    });
    // The list reads its relations again when it is shown again.
    await (await byTestId(driver, 'nav-dashboard')).click();
    await byTestId(driver, 'page-dashboard');
    await (await byTestId(driver, 'nav-businesses')).click();
    await waitForText(driver, 'Drukkerij Noord');
    // The menu's search shortcut focuses the search field and selects what it holds.
    const search = await shown(driver, By.css('input[placeholder="Zoek op naam of KVK..."]'), 'the search field');
    // Focused with all it holds selected: the caret at the end of what was
    // typed before is not that, unless nothing was.
    const focusSearch = async () => {
      await pressKeys(session.pid, 'ctrl+f');
      await waitFor('the search field focused with its text selected', () =>
        driver.executeScript(
          'const s = arguments[0]; return document.activeElement === s && s.selectionStart === 0 && s.selectionEnd === s.value.length',
          search,
        ),
      );
    };
    await focusSearch();
    await driver.switchTo().activeElement().sendKeys('4321');
    await waitFor('only the searched relation', async () => {
      const text = await bodyText(driver);
      return text.includes('Bakkerij Zoet') && !text.includes('Drukkerij Noord');
    });
    await waitForText(driver, 'Toont 1–1 van 1 relaties');
    await focusSearch();
    assert.equal(await driver.executeScript('const s = arguments[0]; return s.value.slice(s.selectionStart, s.selectionEnd)', search), '4321');
    await driver.switchTo().activeElement().sendKeys('noord');
    await waitFor('the other relation', async () => !(await bodyText(driver)).includes('Bakkerij Zoet'));
    await emptyField(search);
    // Both again: "noord" showed Drukkerij Noord already.
    await waitFor('both relations again', async () => {
      const text = await bodyText(driver);
      return text.includes('Bakkerij Zoet') && text.includes('Drukkerij Noord');
    });
    assert.equal(await search.getAttribute('value'), '');
    await assertShows(driver, 'relation-counts', ['Nieuw deze maand', '2 Relaties', '1 Klanten', '1 Leveranciers']);
    await saveScreenshot(driver, 'relations-list');

    // Last, as its message box takes the keyboard until a person closes it.
    await click(driver, 'Nieuwe Relatie');
    await byTestId(driver, 'front-business_editor');
    await type(driver, 'Bedrijfsnaam', 'Kaashandel Wit');
    await type(driver, 'KvK-nummer', '1234567');
    assert.equal(await messageAfter(driver, () => click(driver, 'Opslaan')), 'KvK-nummer moet uit 8 cijfers bestaan.');
    await byTestId(driver, 'front-business_editor');
    assert.equal((await call(driver, 'get_businesses')).length, 2);
    await click(driver, 'Annuleren');
    await byTestId(driver, 'page-businesses');
  });

  test('the detail shows its cards and an invoice seeded through the bridge', async (t) => {
    const invoice = await call(driver, 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: relation.id, contact_id: null, invoice_number: '',
          invoice_date: localToday(), due_date: localToday(), status: 'draft',
          subtotal: 100000, vat_total: 21000, total: 121000, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: 'Taarten', quantity: 1, unit_price: 100000, vat_rate: 21, total: 100000 }],
      },
    }).catch((e) => (String(e).includes('not found') ? null : Promise.reject(e)));
    if (!invoice) return t.skip('this build has no invoice commands yet');
    await call(driver, 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });

    await openList();
    await openRow(driver, 'Bakkerij Zoet');
    await waitForText(driver, invoice.invoice_number);
    await assertShows(driver, 'front-business_detail', [
      'Bakkerij Zoet',
      'Keizersgracht 124, 1015 CJ Amsterdam',
      'Open in Google Maps',
      'KVK-NUMMER',
      '87654321',
      'BTW-ID',
      'NL000000000B01',
      'bakkerijzoet.nl',
      'Geen contactpersonen',
      'Verzonden',
    ]);
    await assertShows(driver, 'relation-invoiced', ['Totaal Gefactureerd (YTD)', '€ 1.210,00', 'Nieuw dit jaar']);
    await assertShows(driver, 'relation-outstanding', ['Openstaand Saldo', '€ 1.210,00', '1 facturen nog te ontvangen']);
    await saveScreenshot(driver, 'relation-detail');
  });

  test('of two contacts saved as primary only the last stays primary; a contact can be deleted', async () => {
    await openList();
    await openRow(driver, 'Bakkerij Zoet');
    await byTestId(driver, 'front-business_detail');
    await click(driver, 'Voeg eerste contact toe');
    await byTestId(driver, 'front-contact_editor');
    await waitForText(driver, 'Nieuw Contact');
    await type(driver, 'Voornaam', 'Anna');
    await type(driver, 'Achternaam', 'Jansen');
    await (await field(driver, 'Primaire contactpersoon')).click();
    await (await field(driver, 'Ontvangt facturen')).click();
    assert.equal(
      await messageAfter(driver, () => click(driver, 'Opslaan')),
      'Vul een e-mailadres in om facturen te kunnen ontvangen.',
    );
    await type(driver, 'Direct e-mailadres', 'anna@bakkerijzoet.nl');
    await click(driver, 'Opslaan');
    await byTestId(driver, 'front-business_detail');
    await waitForText(driver, 'Anna Jansen');

    await click(driver, 'Contact Toevoegen');
    await byTestId(driver, 'front-contact_editor');
    await type(driver, 'Voornaam', 'Piet');
    await type(driver, 'Tussenvoegsel', 'de');
    await type(driver, 'Achternaam', 'Vries');
    await (await field(driver, 'Primaire contactpersoon')).click();
    await click(driver, 'Opslaan');
    await byTestId(driver, 'front-business_detail');
    await waitForText(driver, 'Piet de Vries');

    const contacts = await call(driver, 'get_business_contacts', { businessId: relation.id });
    assert.deepEqual(
      contacts.map((c) => [c.first_name, c.is_primary]),
      [['Piet', true], ['Anna', false]],
    );
    const primaryRows = await driver.findElements(By.xpath('//li[.//span[normalize-space(.)="Primair"]]'));
    assert.equal(primaryRows.length, 1);
    assert.ok((await primaryRows[0].getText()).includes('Piet de Vries'));

    await (await shown(driver, By.xpath('//li//p[contains(., "Anna Jansen")]'), 'Anna Jansen in the contacts')).click();
    await assertShows(driver, 'front-contact_detail', ['VOORNAAM', 'Anna', 'ACHTERNAAM', 'Jansen', 'E-MAILADRES', 'anna@bakkerijzoet.nl']);
    answer(true);
    await click(driver, 'Verwijderen');
    await byTestId(driver, 'front-business_detail');
    await waitFor('Anna gone', async () => !(await bodyText(driver)).includes('Anna Jansen'));
    assert.deepEqual((await call(driver, 'get_business_contacts', { businessId: relation.id })).map((c) => c.first_name), ['Piet']);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-businesses');
  });

  test('a relation without documents is deleted; one with an invoice is refused and stays', async () => {
    await openList();
    await waitForText(driver, 'Drukkerij Noord');
    answer(true);
    await (await row(driver, 'Drukkerij Noord')).findElement(By.css('button[aria-label="Verwijderen"]')).click();
    await waitFor('Drukkerij Noord gone', async () => !(await bodyText(driver)).includes('Drukkerij Noord'));

    const invoices = await call(driver, 'get_invoices').catch(() => []);
    if (invoices.length === 0) return; // no invoice commands in this build: nothing to refuse
    answer(true);
    const remove = await (await row(driver, 'Bakkerij Zoet')).findElement(By.css('button[aria-label="Verwijderen"]'));
    assert.equal(
      await messageAfter(driver, () => remove.click()),
      'Dit bedrijf kan niet worden verwijderd omdat er nog facturen, offertes of uitgaven aan gekoppeld zijn.',
    );
    await byTestId(driver, 'page-businesses');
    await row(driver, 'Bakkerij Zoet');
    assert.deepEqual((await call(driver, 'get_businesses')).map((b) => b.name), ['Bakkerij Zoet']);
  });

  test('a contact person and a relation removed by another program meanwhile: the save says so and keeps what was typed', async () => {
    const database = path.join(user.home, 'Administratie', 'ledgrin.db');
    const gone = await call(driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Slagerij Vers', trade_name: null, legal_form: 'vof', address: null,
        country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    const contact = await call(driver, 'create_business_contact', {
      contact: {
        id: '', business_id: gone.id, gender: null, first_name: 'Kees', middle_name: null, last_name: 'Smit', role: null,
        email: null, phone: null, is_primary: true, receives_invoices: false, notes: null,
      },
    });

    // The contact person, open in its editor with a changed name, removed.
    await openList();
    await openRow(driver, 'Slagerij Vers');
    await (await shown(driver, By.xpath('//li//p[contains(., "Kees Smit")]'), 'Kees Smit in the contacts')).click();
    await byTestId(driver, 'front-contact_detail');
    await click(driver, 'Bewerken');
    await byTestId(driver, 'front-contact_editor');
    await type(driver, 'Voornaam', 'Cornelis');
    sqlite(database, `DELETE FROM business_contacts WHERE id = '${contact.id}'`);
    assert.equal(await messageAfter(driver, () => click(driver, 'Opslaan')), 'Deze contactpersoon bestaat niet meer.');
    await byTestId(driver, 'front-contact_editor');
    assert.equal(await (await field(driver, 'Voornaam')).getAttribute('value'), 'Cornelis');
    assert.deepEqual(sqlite(database, `SELECT first_name FROM business_contacts WHERE business_id = '${gone.id}'`), []);

    // The relation, open in its editor with a changed name, removed.
    await startOnDashboard(driver);
    await driver.executeScript(ALERT_SPY);
    await openList();
    await openRow(driver, 'Slagerij Vers');
    await byTestId(driver, 'front-business_detail');
    await click(driver, 'Bewerken');
    await byTestId(driver, 'front-business_editor');
    await type(driver, 'Bedrijfsnaam', 'Slagerij Vers & Zonen');
    sqlite(database, `DELETE FROM businesses WHERE id = '${gone.id}'`);
    assert.equal(await messageAfter(driver, () => click(driver, 'Opslaan')), 'Deze relatie bestaat niet meer.');
    await byTestId(driver, 'front-business_editor');
    assert.equal(await (await field(driver, 'Bedrijfsnaam')).getAttribute('value'), 'Slagerij Vers & Zonen');
    assert.deepEqual(sqlite(database, `SELECT name FROM businesses WHERE id = '${gone.id}'`), []);
  });
});
