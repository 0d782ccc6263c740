// What a user types while a save waits for its answer (another program holds
// the database a moment) stays on the screen once the save answers, counts as
// unsaved, and the next "Opslaan" stores it: in the invoice editor, and in the
// relation editor, which would otherwise close on its save. A field being typed
// in stays with its line when the save drops a line before it. And the answer
// lands only in the form it was sent from: after the menu's new record
// meanwhile, or the editor closed and opened anew, the new form stays new, and
// its save makes a second record; the settings opened again show what the
// save stored. The same holds for an editor's other actions: an invoice
// deleted while the menu's new invoice opens leaves that form open. An editor
// left while its save waits and opened again from the screen under it shows
// what that save stored, so the next save keeps it.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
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
  pressKeys,
  shown,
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
// It waits out a write of the program under way, as the program waits for it.
const rows = (database, sql) => JSON.parse(execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', database, sql]).toString() || '[]');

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

  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  const answered = () => waitFor('the question answered', () => JSON.parse(fs.readFileSync(user.answersFile, 'utf8')).length === 0);

  // Presses "Opslaan" while the database is held and, once the save waits, the
  // menu's `key` for a new record, its question answered "discard"; then does
  // `typing` in the new form. Answers once the save has had its answer.
  async function saveThenNew(command, key, typing = async () => {}) {
    await saveWhileTyping(command, async () => {
      answer(true);
      await pressKeys(session.pid, key);
      await answered();
      await typing();
    });
    await waitFor(`${command} answered`, async () => !(await pending(driver)).includes(command));
    await pageAtRest(driver);
  }

  const valueOf = async (label) => (await byAriaLabel(driver, label)).getAttribute('value');
  const heading = async (screen) => (await inScreen(driver, `front-${screen}`, By.css('h1'))).getText();
  const choose = async (label, name) =>
    (await (await fieldByLabel(driver, label)).findElement(By.xpath(`./option[normalize-space(.)=${xpathText(name)}]`))).click();

  // A real click; the pointer reaches only what is in view.
  async function press(element) {
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
    await clickAt(driver, session.pid, element);
  }

  // One line typed from its description on: description, quantity and price.
  async function typeLine(n, description, quantity, price) {
    await press(await byAriaLabel(driver, `Omschrijving regel ${n}`));
    await pressAtOnce(session.pid, [{ type: description }, { keys: ['Tab'] }, { type: quantity }, { keys: ['Tab'] }, { type: price }, { keys: ['Tab'] }]);
  }

  async function typeInto(label, text) {
    await press(await fieldByLabel(driver, label));
    await typeKeys(session.pid, text);
  }

  async function newInvoice(notes, ...lines) {
    await choose('Klant *', 'Van Dijk Installaties');
    for (const [i, line] of lines.entries()) {
      if (i > 0) await press(await buttonNamed(driver, 'Regel toevoegen'));
      // A line left empty is still clicked into: two presses of "Regel toevoegen" in a row would be a double click.
      if (line) await typeLine(i + 1, ...line);
      else await press(await byAriaLabel(driver, `Omschrijving regel ${i + 1}`));
    }
    await typeInto('Notities', notes);
  }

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

  test("an invoice: the menu's new invoice while the save waits stays a new form, and saved it is a second invoice", async () => {
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    await newInvoice('Eerste factuur', ['Advies', '2', '150']);

    await saveThenNew('create_invoice_with_lines', 'ctrl+shift+i');
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    assert.equal(await valueOf('Omschrijving regel 1'), '');
    assert.equal(await (await fieldByLabel(driver, 'Notities')).getAttribute('value'), '');
    assert.equal(await (await buttonNamed(driver, 'Verwijderen')).isEnabled(), false);
    const [first] = rows(database, "SELECT invoice_number FROM invoices WHERE notes = 'Eerste factuur'");
    assert.ok(first, 'the first invoice stored');

    await newInvoice('Tweede factuur', ['Ontwerp', '1', '80']);
    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await waitFor('the second invoice stored', async () => /^Factuur INV-/.test(await heading('invoice_editor')));
    assert.notEqual(await heading('invoice_editor'), `Factuur ${first.invoice_number}`);
    assert.deepEqual(
      rows(database, `SELECT i.notes, l.description, l.quantity, l.unit_price FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id
        WHERE i.notes IN ('Eerste factuur', 'Tweede factuur') ORDER BY i.invoice_number`),
      [
        { notes: 'Eerste factuur', description: 'Advies', quantity: 2, unit_price: 15000 },
        { notes: 'Tweede factuur', description: 'Ontwerp', quantity: 1, unit_price: 8000 },
      ],
    );
  });

  test('an invoice: a price typed below an empty line the save drops stays in its line, with the focus, and the next save stores it', async () => {
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    await newInvoice('Drie regels', ['Advies', '2', '150'], null, ['Derde', '1', '30']);

    await saveWhileTyping('create_invoice_with_lines', async () => {
      await press(await byAriaLabel(driver, 'Prijs per stuk regel 3'));
      await waitFor('the price selected', () =>
        driver.executeScript('const f = document.activeElement; return f.value.length > 0 && f.selectionStart === 0 && f.selectionEnd === f.value.length;'),
      );
      await typeKeys(session.pid, '45');
    });

    await waitFor('the invoice stored', async () => /^Factuur INV-/.test(await heading('invoice_editor')));
    await pageAtRest(driver);
    const focused = () => driver.executeScript('const f = document.activeElement; return { label: f.getAttribute("aria-label"), value: f.value };');
    assert.deepEqual(await focused(), { label: 'Prijs per stuk regel 2', value: '45' });
    assert.equal(await valueOf('Omschrijving regel 2'), 'Derde');
    const storedLines = () =>
      rows(database, "SELECT l.description, l.unit_price FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id WHERE i.notes = 'Drie regels' ORDER BY l.rowid");
    assert.deepEqual(storedLines(), [
      { description: 'Advies', unit_price: 15000 },
      { description: 'Derde', unit_price: 3000 },
    ]);

    await pressKeys(session.pid, 'Tab');
    await saveEnabled();
    assert.equal(await valueOf('Prijs per stuk regel 2'), '45,00');
    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await waitFor('nothing left to save', async () =>
      (await (await buttonNamed(driver, 'Opslaan')).getAttribute('title')) === 'Geen wijzigingen om op te slaan.');
    assert.deepEqual(storedLines(), [
      { description: 'Advies', unit_price: 15000 },
      { description: 'Derde', unit_price: 4500 },
    ]);
  });

  test("an invoice: deleted while the database is held, and the menu's new invoice meanwhile: the new form stays, and takes what is typed", async () => {
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    await newInvoice('Te verwijderen', ['Advies', '1', '100']);
    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await waitFor('the invoice stored', async () => /^Factuur INV-/.test(await heading('invoice_editor')));
    await pageAtRest(driver);

    const held = await holdDatabase(database);
    try {
      answer(true);
      await press(await buttonNamed(driver, 'Verwijderen'));
      await answered();
      await waitFor('delete_invoice waiting', async () => (await pending(driver)).includes('delete_invoice'));
      // The new form reads what it shows once the delete has gone through.
      await pressKeys(session.pid, 'ctrl+shift+i');
      await waitFor('the new form reading', async () => (await pending(driver)).includes('get_businesses'));
      assert.ok((await pending(driver)).includes('delete_invoice'), 'delete_invoice still waiting once the new form was asked for');
    } finally {
      await held.release();
    }
    await waitFor('delete_invoice answered', async () => !(await pending(driver)).includes('delete_invoice'));
    assert.deepEqual(rows(database, "SELECT id FROM invoices WHERE notes = 'Te verwijderen'"), []);
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    await typeInto('Notities', 'Na het verwijderen');
    await pageAtRest(driver);
    await titled(driver, 'invoice_editor', 'Nieuwe Factuur');
    assert.equal(await (await fieldByLabel(driver, 'Notities')).getAttribute('value'), 'Na het verwijderen');
    assert.equal(await (await buttonNamed(driver, 'Verwijderen')).isEnabled(), false);
  });

  test("a quote: the menu's new quote while the save waits stays open with the subject typed in it, and saved it is a second quote", async () => {
    await (await byTestId(driver, 'nav-offertes')).click();
    await (await buttonNamed(driver, 'Nieuwe Offerte')).click();
    await titled(driver, 'offerte_editor', 'Nieuwe offerte');
    await choose('Relatie *', 'Van Dijk Installaties');
    await typeInto('Onderwerp', 'Eerste offerte');
    await typeLine(1, 'Logo', '1', '500');

    await saveThenNew('create_offerte_with_lines', 'ctrl+shift+o', () => typeInto('Onderwerp', 'Tweede offerte'));
    await titled(driver, 'offerte_editor', 'Nieuwe offerte');
    assert.equal(await (await fieldByLabel(driver, 'Onderwerp')).getAttribute('value'), 'Tweede offerte');
    assert.equal(await valueOf('Omschrijving regel 1'), '');
    assert.equal(rows(database, "SELECT id FROM offertes WHERE subject = 'Eerste offerte'").length, 1);

    await choose('Relatie *', 'Van Dijk Installaties');
    await typeLine(1, 'Drukwerk', '2', '75');
    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await waitFor('the editor closed', async () => (await driver.findElements(By.css('[data-testid="front-offerte_editor"]'))).length === 0);
    assert.deepEqual(
      rows(database, `SELECT o.subject, l.description, l.quantity, l.unit_price FROM offertes o JOIN offerte_lines l ON l.offerte_id = o.id
        WHERE o.subject IN ('Eerste offerte', 'Tweede offerte') ORDER BY o.offerte_number`),
      [
        { subject: 'Eerste offerte', description: 'Logo', quantity: 1, unit_price: 50000 },
        { subject: 'Tweede offerte', description: 'Drukwerk', quantity: 2, unit_price: 7500 },
      ],
    );
  });

  test("an expense: the menu's new expense while the save waits stays a new form, and saved it is a second expense", async () => {
    await (await byTestId(driver, 'nav-expenses')).click();
    await (await buttonNamed(driver, 'Nieuwe Uitgave')).click();
    await titled(driver, 'expense_editor', 'Nieuwe Uitgave');
    await typeLine(1, 'Papier', '1', '12');

    await saveThenNew('create_expense_with_lines', 'ctrl+shift+e');
    await titled(driver, 'expense_editor', 'Nieuwe Uitgave');
    assert.equal(await valueOf('Omschrijving regel 1'), '');
    assert.equal(await (await buttonNamed(driver, 'Verwijderen')).isEnabled(), false);

    await typeLine(1, 'Inkt', '2', '20');
    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await titled(driver, 'expense_editor', 'Uitgave Bewerken');
    assert.deepEqual(
      rows(database, `SELECT e.description AS expense, l.description, l.quantity, l.unit_price FROM expenses e JOIN expense_lines l ON l.expense_id = e.id
        ORDER BY e.created_at, e.rowid`),
      [
        { expense: 'Papier', description: 'Papier', quantity: 1, unit_price: 1200 },
        { expense: 'Inkt', description: 'Inkt', quantity: 2, unit_price: 2000 },
      ],
    );
  });

  test('a new relation: closed while its save waits and opened anew, the editor stays open with what is typed in it', async () => {
    await (await byTestId(driver, 'nav-businesses')).click();
    await (await buttonNamed(driver, 'Nieuwe Relatie')).click();
    await titled(driver, 'business_editor', 'Nieuwe Relatie Toevoegen');
    await typeInto('Bedrijfsnaam', 'Eerste relatie');

    await saveWhileTyping('get_company', async () => {
      await clickAt(driver, session.pid, await buttonNamed(driver, 'Annuleren'));
      await byTestId(driver, 'page-businesses');
      await clickAt(driver, session.pid, await buttonNamed(driver, 'Nieuwe Relatie'));
      await titled(driver, 'business_editor', 'Nieuwe Relatie Toevoegen');
      await typeInto('Bedrijfsnaam', 'Tweede relatie');
    });
    await waitFor('the first relation stored', () => rows(database, "SELECT id FROM businesses WHERE name = 'Eerste relatie'").length === 1);
    await pageAtRest(driver);
    await titled(driver, 'business_editor', 'Nieuwe Relatie Toevoegen');
    assert.equal(await (await fieldByLabel(driver, 'Bedrijfsnaam')).getAttribute('value'), 'Tweede relatie');

    await clickAt(driver, session.pid, await buttonNamed(driver, 'Opslaan'));
    await waitFor('the editor closed', async () => (await driver.findElements(By.css('[data-testid="front-business_editor"]'))).length === 0);
    assert.deepEqual(rows(database, "SELECT name FROM businesses WHERE name LIKE '% relatie' ORDER BY created_at, rowid"), [
      { name: 'Eerste relatie' },
      { name: 'Tweede relatie' },
    ]);
  });

  test('the settings: left for another page while the save waits and opened again, they show what the save stored', async () => {
    await (await byTestId(driver, 'nav-settings')).click();
    await byTestId(driver, 'page-settings');
    await press(await fieldByLabel(driver, 'Bedrijfsnaam *'));
    await pressKeys(session.pid, 'ctrl+a');
    await typeKeys(session.pid, 'Bakkerij Anders');
    await press(await fieldByLabel(driver, 'Adres *'));
    await typeKeys(session.pid, 'Dorpsstraat 1');

    // The save reads the company first, and waits there.
    const held = await holdDatabase(database);
    try {
      await press(await buttonNamed(driver, 'Opslaan'));
      await waitFor('get_company waiting', async () => (await pending(driver)).includes('get_company'));
      await (await byTestId(driver, 'nav-dashboard')).click();
      await byTestId(driver, 'page-dashboard');
      await (await byTestId(driver, 'nav-settings')).click();
      await byTestId(driver, 'page-settings');
    } finally {
      await held.release();
    }
    const shownName = async () => (await fieldByLabel(driver, 'Bedrijfsnaam *')).getAttribute('value');
    await waitFor('the name stored shown', async () => (await shownName()) === 'Bakkerij Anders');
    await pageAtRest(driver);
    assert.equal(await shownName(), 'Bakkerij Anders');
    assert.equal(await (await fieldByLabel(driver, 'Adres *')).getAttribute('value'), 'Dorpsstraat 1');
    assert.deepEqual(rows(database, 'SELECT name, address FROM companies'), [{ name: 'Bakkerij Anders', address: 'Dorpsstraat 1' }]);
  });

  // The record's editor open from a screen: `first` typed and saved while the database is held; the editor left
  // and the record opened again from the screen under it while the save waits. The form opened again shows what
  // the save stored, and `second` typed and saved then is stored beside it.
  describe('an editor opened again while its save waits', () => {
    const records = {};
    const line = (description) => ({ description, quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 });
    const nextYear = new Date().getUTCFullYear() + 1;

    before(async () => {
      const company = await call(driver, 'get_company');
      records.relation = await call(driver, 'create_business', {
        business: {
          id: '', company_id: company.id, name: 'Bouwbedrijf Oost', trade_name: null, legal_form: null, address: null,
          country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
          is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
        },
      });
      records.contact = await call(driver, 'create_business_contact', {
        contact: {
          id: '', business_id: records.relation.id, gender: null, first_name: 'Anna', middle_name: null, last_name: 'Bakker', role: null,
          email: null, phone: null, is_primary: true, receives_invoices: false, notes: null, created_at: null,
        },
      });
      records.expense = await call(driver, 'create_expense_with_lines', {
        request: {
          expense: {
            id: '', company_id: company.id, business_id: null, date: `${year}-01-02`, description: 'Kantoorpapier', amount: 12100,
            vat_amount: 2100, category: 'Kantoorbenodigdheden', payment_method: 'card', receipt_path: null, notes: null, paid_at: null, created_at: '',
          },
          lines: [{ id: '', expense_id: '', ...line('Kantoorpapier') }],
        },
      });
      // Dated after every other invoice, so the dashboard lists them among its recent ones.
      const invoice = (description) =>
        call(driver, 'create_invoice_with_lines', {
          request: {
            invoice: {
              id: '', company_id: company.id, business_id: records.relation.id, contact_id: null, invoice_number: '',
              invoice_date: `${nextYear}-01-01`, due_date: `${nextYear}-02-01`, status: 'draft', subtotal: 10000, vat_total: 2100,
              total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
            },
            lines: [line(description)],
          },
        });
      records.recentInvoice = await invoice('Advieswerk');
      records.listedInvoice = await invoice('Onderhoud');
      records.quote = await call(driver, 'create_offerte_with_lines', {
        request: {
          offerte: {
            company_id: company.id, business_id: records.relation.id, contact_id: null, offerte_date: `${year}-01-02`,
            valid_until: '2099-12-31', subject: 'Huisstijl Oost', intro_text: null, outro_text: null, notes: null,
          },
          lines: [line('Huisstijl Oost')],
        },
      });
    });

    // The cell of a list's row that holds `text`.
    const cellOf = (text) => shown(driver, By.xpath(`//tbody/tr/td[contains(., ${xpathText(text)})]`), `the row of ${text}`);
    const contactPencil = () =>
      inScreen(driver, 'front-business_detail', By.xpath('.//li[contains(., "Anna Bakker")]//button[@aria-label="Bewerken"]'));
    const recentInvoice = () =>
      shown(driver, By.xpath(`//button[contains(., ${xpathText(records.recentInvoice.invoice_number)})]`), 'the recent invoice');
    // Line 1's description, with `text` typed at its end.
    const lineTyped = (text) => async () => {
      await press(await byAriaLabel(driver, 'Omschrijving regel 1'));
      await pressAtOnce(session.pid, [{ keys: ['ctrl+End'] }, { type: text }]);
    };
    // An invoice's notes and its line's description as stored.
    const invoiceStored = (id) =>
      rows(database, `SELECT i.notes, l.description FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id WHERE i.id = '${id}'`);
    // The page's bridge calls by their running number: the last one sent, and the names of those after `id`.
    const lastCall = () => driver.executeScript('const c = window.__ledgrinCalls(); return Math.max(0, ...[...c.settled, ...c.pending].map((x) => x.id));');
    const callsAfter = (id) =>
      driver.executeScript('const c = window.__ledgrinCalls(); return [...c.settled, ...c.pending].filter((x) => x.id > arguments[0]).map((x) => x.name);', id);
    // Whether the page sent `read` after `save` had its answer, and has had the answer of that read too.
    const readAfterSaved = (save, read) =>
      driver.executeScript(
        `const c = window.__ledgrinCalls(); const save = c.settled.findLast((x) => x.name === arguments[0]);
         return !!save && c.settled.some((x) => x.name === arguments[1] && x.sentMs > save.answeredMs);`,
        save,
        read,
      );
    const loading = (screen) => shown(driver, By.css(`[data-testid="front-${screen}"][aria-busy="true"]`), `${screen} loading`);

    const cases = [
      {
        what: "a relation, from the relations list's pencil",
        screen: 'business_editor',
        command: 'update_business',
        page: 'nav-businesses',
        opener: () => shown(driver, By.xpath('//tbody/tr[td[contains(., "Bouwbedrijf Oost")]]//button[@aria-label="Bewerken"]'), 'its pencil'),
        first: ['Algemeen telefoonnummer', '010 1234567'],
        second: async () => typeInto('Website', 'www.oost.nl'),
        stored: () => rows(database, `SELECT phone, website FROM businesses WHERE id = '${records.relation.id}'`),
        expected: [{ phone: '010 1234567', website: 'www.oost.nl' }],
      },
      {
        what: "a contact person, from the relation's contact row",
        screen: 'contact_editor',
        command: 'update_business_contact',
        page: 'nav-businesses',
        before: async () => {
          await press(await cellOf('Bouwbedrijf Oost'));
          await byTestId(driver, 'front-business_detail');
        },
        opener: contactPencil,
        first: ['Mobiel nummer', '06 12345678'],
        second: async () => typeInto('Functie', 'Inkoper'),
        stored: () => rows(database, `SELECT phone, role FROM business_contacts WHERE id = '${records.contact.id}'`),
        expected: [{ phone: '06 12345678', role: 'Inkoper' }],
      },
      {
        what: "an expense, from the expenses list's row",
        screen: 'expense_editor',
        command: 'update_expense',
        asks: true,
        page: 'nav-expenses',
        opener: () => cellOf('Kantoorpapier'),
        first: ['Notities', 'Bon bewaard'],
        second: lineTyped(' A4'),
        stored: () =>
          rows(database, `SELECT e.notes, l.description FROM expenses e JOIN expense_lines l ON l.expense_id = e.id WHERE e.id = '${records.expense.id}'`),
        expected: [{ notes: 'Bon bewaard', description: 'Kantoorpapier A4' }],
      },
      {
        what: "an invoice, from the dashboard's recent invoices",
        screen: 'invoice_editor',
        command: 'update_invoice',
        asks: true,
        opener: recentInvoice,
        first: ['Notities', 'Graag voor vrijdag'],
        second: lineTyped(' en meer'),
        stored: () => invoiceStored(records.recentInvoice.id),
        expected: [{ notes: 'Graag voor vrijdag', description: 'Advieswerk en meer' }],
      },
      // The lists of invoices and quotes are read again on close, behind the save, and show their rows once it
      // answered: a row of such a list opens as it is, with no read of it again.
      {
        what: "an invoice, from the invoices list's row",
        screen: 'invoice_editor',
        command: 'update_invoice',
        asks: true,
        listReadAgain: 'page-invoices',
        listReadBy: 'get_invoices',
        readAgainBy: 'get_invoices',
        page: 'nav-invoices',
        opener: () => cellOf(records.listedInvoice.invoice_number),
        first: ['Notities', 'Na levering'],
        second: lineTyped(' jaarlijks'),
        stored: () => invoiceStored(records.listedInvoice.id),
        expected: [{ notes: 'Na levering', description: 'Onderhoud jaarlijks' }],
      },
      {
        what: "a quote, from the quotes list's row",
        screen: 'offerte_editor',
        command: 'update_offerte',
        asks: true,
        listReadAgain: 'page-offertes',
        listReadBy: 'get_offertes',
        readAgainBy: 'get_offerte',
        page: 'nav-offertes',
        opener: () => cellOf('Huisstijl Oost'),
        first: ['Interne notities', 'Inclusief logo'],
        second: async () => {
          await press(await fieldByLabel(driver, 'Onderwerp'));
          await pressAtOnce(session.pid, [{ keys: ['End'] }, { type: ' en drukwerk' }]);
        },
        stored: () => rows(database, `SELECT subject, notes FROM offertes WHERE id = '${records.quote.id}'`),
        expected: [{ subject: 'Huisstijl Oost en drukwerk', notes: 'Inclusief logo' }],
      },
    ];

    for (const c of cases) {
      test(`${c.what}: the form opened again shows what the save stored, and the next save keeps it`, async () => {
        if (c.page) await (await byTestId(driver, c.page)).click();
        await c.before?.();
        await press(await c.opener());
        const [label, value] = c.first;
        await typeInto(label, value);
        // The program waits for the database a few seconds only before the save fails, so the steps while it is
        // held are few, and their clicks the driver's own.
        await saveWhileTyping(c.command, async () => {
          if (c.asks) answer(true);
          await (await buttonNamed(driver, 'Terug')).click();
          if (c.asks) await answered();
          if (c.listReadAgain) {
            await inScreen(driver, c.listReadAgain, By.css('[aria-busy="true"]'));
            return;
          }
          await (await c.opener()).click();
          await loading(c.screen);
        });
        // The save's answer has the list read once more: the opening's own reads come after that.
        if (c.listReadBy) await waitFor('the list read after the save', () => readAfterSaved(c.command, c.listReadBy));
        await pageAtRest(driver);
        const before = await lastCall();
        if (c.listReadAgain) await press(await c.opener());
        const field = await fieldByLabel(driver, label);
        await waitFor(`${label} as stored`, async () => (await field.getAttribute('value')) === value);
        await pageAtRest(driver);
        if (c.readAgainBy) assert.ok(!(await callsAfter(before)).includes(c.readAgainBy), `no ${c.readAgainBy} for the opening`);
        await c.second();
        await press(await buttonNamed(driver, 'Opslaan'));
        await waitFor('both stored', () => JSON.stringify(c.stored()) === JSON.stringify(c.expected));
        await pageAtRest(driver);
        assert.deepEqual(c.stored(), c.expected);
      });
    }
  });
});
