// The working frame: sidebar pages, the menu's navigation shortcuts as real
// key presses, the colour theme across a restart, and screens that another
// one covers for a while.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import {
  buttonNamed,
  byTestId,
  call,
  inScreen,
  keyboardIn,
  makeUser,
  menuKeyHandled,
  onboard,
  pageAtRest,
  pressKeys,
  startDriven,
  startOnDashboard,
  waitFor,
} from '../lib/harness.mjs';
import { choose, field, typeInto } from '../lib/settings.mjs';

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

  beforeEach(() => startOnDashboard(session.driver));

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
      await pressKeys(session.pid, keys);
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

    await pressKeys(session.pid, 'ctrl+shift+d');
    await waitFor('light from the menu', async () => (await rootTheme(driver)).join() === 'light');
    await (await byTestId(driver, 'theme-toggle')).click();
    await waitFor('dark again', async () => (await storedTheme(driver)) === 'dark');

    // Same folders, so the same web view storage.
    await session.stop();
    session = await startDriven(user);
    driver = session.driver;
    await byTestId(driver, 'page-dashboard');
    // The page starts light (index.html) and shows the stored theme once drawn.
    let theme;
    await waitFor('the stored theme shown', async () => (theme = await rootTheme(driver)).join() === 'dark').catch(() =>
      assert.deepEqual(theme, ['dark']),
    );
  });
});

describe('a screen covered by another', () => {
  let user;
  let session;
  let company;
  let relation;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    company = await onboard(session.driver, user);
    relation = await call(session.driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Drukwerk Noord', trade_name: null, legal_form: null, address: null, country: 'NL',
        vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  // A draft invoice of the relation with one line of `cents` at 21 %, stored through the bridge.
  const draftInvoice = (invoiceDate, dueDate, cents) =>
    call(session.driver, 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: relation.id, contact_id: null, invoice_number: '',
          invoice_date: invoiceDate, due_date: dueDate, status: 'draft', subtotal: cents, vat_total: (cents * 21) / 100,
          total: cents + (cents * 21) / 100, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: 'Folders', quantity: 1, unit_price: cents, vat_rate: 21, total: cents }],
      },
    });

  const valueOf = async (label) => (await field(session.driver, label)).getAttribute('value');

  const stale = (e) => (e.name === 'StaleElementReferenceError' ? false : Promise.reject(e));

  // Clicks the first element found; a list that redraws meanwhile is searched again.
  const clickFound = (xpath) =>
    waitFor(xpath, async () => {
      const [element] = await session.driver.findElements(By.xpath(xpath));
      return element?.click().then(() => true, stale);
    });

  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  const pendingAnswers = () => JSON.parse(fs.readFileSync(user.answersFile, 'utf8'));
  // An editor shows "Laden..." before its title.
  const titleOf = async (front) => (await inScreen(session.driver, front, By.css('h1'))).getText();
  // A field of a document line, by its name, once the screen in front has drawn it.
  const lineField = (front, label) => inScreen(session.driver, front, By.css(`[aria-label=${JSON.stringify(label)}]`));

  // Each test from the Dashboard, with no screen or answer a test before left.
  beforeEach(async () => {
    answer();
    await startOnDashboard(session.driver);
  });

  // Opens the relation's editor from its detail, as "Bewerken" does.
  async function editRelation() {
    await (await byTestId(session.driver, 'nav-businesses')).click();
    await clickFound('//td[normalize-space(.)="Drukwerk Noord"]');
    await byTestId(session.driver, 'front-business_detail');
    await (await buttonNamed(session.driver, 'Bewerken')).click();
    await byTestId(session.driver, 'front-business_editor');
  }

  // Covers the screen shown with a new screen from the menu, presses the menu
  // item aimed at the covered one, and leaves the cover again. A question
  // asked meanwhile would take the "Ja" waiting for it.
  async function menuAtCovered(cover, front, aimed) {
    await pressKeys(session.pid, cover);
    await byTestId(session.driver, front);
    answer(true);
    await menuKeyHandled(session.driver, session.pid, aimed);
    assert.deepEqual(pendingAnswers(), [true], `no question after ${aimed}`);
    await byTestId(session.driver, front);
    answer();
    await (await buttonNamed(session.driver, 'Terug')).click();
    await waitFor(`${front} to close`, async () => (await session.driver.findElements(By.css(`[data-testid="${front}"]`))).length === 0);
  }

  // Covers the screen shown with a new screen from the menu, then leaves that one again.
  async function coverAndReturn(keys, front, leave) {
    await pressKeys(session.pid, keys);
    await byTestId(session.driver, front);
    await (await buttonNamed(session.driver, leave)).click();
    await waitFor(`${front} to close`, async () => (await session.driver.findElements(By.css(`[data-testid="${front}"]`))).length === 0);
  }

  test('a new relation keeps its name and street under a new invoice', async () => {
    const { driver } = session;
    await pressKeys(session.pid, 'ctrl+shift+b');
    await byTestId(driver, 'front-business_editor');
    await typeInto(driver, 'Bedrijfsnaam', 'Vrylo Studio');
    await typeInto(driver, 'Straat', 'Keizersgracht');
    await coverAndReturn('ctrl+shift+i', 'front-invoice_editor', 'Terug');
    await byTestId(driver, 'front-business_editor');
    assert.deepEqual([await valueOf('Bedrijfsnaam'), await valueOf('Straat')], ['Vrylo Studio', 'Keizersgracht']);
    await (await buttonNamed(driver, 'Annuleren')).click();
    await byTestId(driver, 'page-dashboard');
  });

  test('the contact editor keeps both names under a new relation', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-businesses')).click();
    await clickFound('//td[normalize-space(.)="Drukwerk Noord"]');
    await byTestId(driver, 'front-business_detail');
    await (await buttonNamed(driver, 'Voeg eerste contact toe')).click();
    await byTestId(driver, 'front-contact_editor');
    await typeInto(driver, 'Voornaam', 'Anna');
    await typeInto(driver, 'Achternaam', 'Jansen');
    await coverAndReturn('ctrl+shift+b', 'front-business_editor', 'Annuleren');
    await byTestId(driver, 'front-contact_editor');
    assert.deepEqual([await valueOf('Voornaam'), await valueOf('Achternaam')], ['Anna', 'Jansen']);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'front-business_detail');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-businesses');
  });

  test('a relation detail shows an invoice stored while a new invoice covered it', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-businesses')).click();
    await clickFound('//td[normalize-space(.)="Drukwerk Noord"]');
    const detail = await byTestId(driver, 'front-business_detail');
    await waitFor('no invoices yet', async () => (await detail.getText()).includes('Geen facturen'));
    await pressKeys(session.pid, 'ctrl+shift+i');
    await byTestId(driver, 'front-invoice_editor');
    // Stored meanwhile, as the editor would store it.
    const stored = await draftInvoice('2026-02-01', '2026-03-03', 5000);
    await (await buttonNamed(driver, 'Terug')).click();
    const shown = await byTestId(driver, 'front-business_detail');
    await waitFor('the stored invoice on the detail', async () => (await shown.getText()).includes(stored.invoice_number));
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-businesses');
  });

  test('the design screen keeps the chosen design under a new invoice', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await inScreen(driver, 'page-invoices', By.xpath('.//button[normalize-space(.)="Opmaak"]'))).click();
    await byTestId(driver, 'front-invoice_customization');
    const before = await valueOf('Selecteer Template');
    await choose(driver, 'Selecteer Template', 'Klassiek');
    const chosen = await valueOf('Selecteer Template');
    assert.notEqual(chosen, before);
    await coverAndReturn('ctrl+shift+i', 'front-invoice_editor', 'Terug');
    await byTestId(driver, 'front-invoice_customization');
    assert.equal(await valueOf('Selecteer Template'), chosen);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-invoices');
  });

  test('Settings keep a typed company name under a new invoice', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-settings')).click();
    await byTestId(driver, 'page-settings');
    await typeInto(driver, 'Bedrijfsnaam *', 'Bakkerij De Korrel');
    await coverAndReturn('ctrl+shift+i', 'front-invoice_editor', 'Terug');
    await byTestId(driver, 'page-settings');
    assert.equal(await valueOf('Bedrijfsnaam *'), 'Bakkerij De Korrel');
  });

  test('the keyboard follows the screen in front, and comes back to the field it left', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-settings')).click();
    const phone = await field(driver, 'Telefoon');
    await phone.click();
    await pressKeys(session.pid, 'ctrl+shift+i');
    await byTestId(driver, 'front-invoice_editor');
    await waitFor('the keyboard focus in the editor', () => keyboardIn(driver, 'front-invoice_editor'));
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-settings');
    const phoneId = await phone.getAttribute('id');
    await waitFor('the focus back on "Telefoon"', async () => (await driver.executeScript('return document.activeElement.id')) === phoneId);
  });

  test('a credit note whose line row is damaged shows the failure and saves nothing; its invoice shows again as left', async () => {
    const { driver } = session;
    const invoice = await draftInvoice('2026-01-15', '2026-02-14', 10000);
    await call(driver, 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });
    const note = await call(driver, 'create_credit_note_with_lines', {
      request: {
        original_invoice_id: invoice.id,
        credit_note_date: '2026-01-20',
        notes: 'Drukfout',
        lines: [{ description: 'Folders', quantity: 1, unit_price: 2000, vat_rate: 21, total: 2000 }],
      },
    });
    const database = path.join(user.home, 'Administratie', 'ledgrin.db');
    execFileSync('sqlite3', [database, "UPDATE credit_note_lines SET quantity = 'veel'"]);

    await (await byTestId(driver, 'nav-invoices')).click();
    await clickFound(`//tr/td[contains(., ${JSON.stringify(invoice.invoice_number)})]`);
    await byTestId(driver, 'front-invoice_editor');
    await buttonNamed(driver, 'Markeer betaald');
    await clickFound(`//button[contains(., ${JSON.stringify(note.credit_note_number)})]`);

    // "Laden..." first, then the failure in its place.
    const editor = await waitFor('the failure', async () => {
      const shown = await byTestId(driver, 'front-credit_note_editor');
      return shown.getText().then((text) => text.includes('Laden mislukt. Probeer opnieuw.') && shown, stale);
    });
    const buttons = await editor.findElements(By.css('button'));
    assert.deepEqual(await Promise.all(buttons.map((b) => b.getText())), ['Terug']);
    await buttons[0].click();

    await byTestId(driver, 'front-invoice_editor');
    await buttonNamed(driver, 'Markeer betaald');
    const [stored] = await call(driver, 'get_credit_notes');
    assert.deepEqual([stored.credit_note_date, stored.notes], ['2026-01-20', 'Drukfout']);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-invoices');
  });

  test("the relation editor asks before the menu's new relation replaces a typed name", async () => {
    const { driver } = session;
    await editRelation();
    assert.equal(await titleOf('front-business_editor'), 'Relatie Bewerken');
    await typeInto(driver, 'Bedrijfsnaam', 'Drukwerk Noord-Oost');

    answer(false);
    await menuKeyHandled(driver, session.pid, 'ctrl+shift+b');
    assert.deepEqual(pendingAnswers(), [], 'the question');
    assert.equal(await titleOf('front-business_editor'), 'Relatie Bewerken');
    assert.equal(await valueOf('Bedrijfsnaam'), 'Drukwerk Noord-Oost');

    answer(true);
    await pressKeys(session.pid, 'ctrl+shift+b');
    await waitFor('a new relation', async () => (await titleOf('front-business_editor')) === 'Nieuwe Relatie Toevoegen');
    assert.equal(await valueOf('Bedrijfsnaam'), '');
    assert.equal((await call(driver, 'get_businesses'))[0].name, 'Drukwerk Noord');
    await (await buttonNamed(driver, 'Annuleren')).click();
    await byTestId(driver, 'front-business_detail');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-businesses');
  });

  test('a menu item aimed at a covered editor leaves it as it is and asks nothing', async () => {
    const { driver } = session;
    // A relation being edited, under a new expense.
    await editRelation();
    await typeInto(driver, 'Bedrijfsnaam', 'Drukwerk Noord-Oost');
    await menuAtCovered('ctrl+shift+e', 'front-expense_editor', 'ctrl+shift+b');
    assert.equal(await titleOf('front-business_editor'), 'Relatie Bewerken');
    assert.equal(await valueOf('Bedrijfsnaam'), 'Drukwerk Noord-Oost');
    await (await buttonNamed(driver, 'Annuleren')).click();
    await byTestId(driver, 'front-business_detail');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-businesses');

    // A draft invoice with a typed note, under a new quote.
    const draft = await draftInvoice('2026-02-01', '2026-03-03', 7000);
    await (await byTestId(driver, 'nav-invoices')).click();
    await clickFound(`//tr/td[contains(., ${JSON.stringify(draft.invoice_number)})]`);
    await byTestId(driver, 'front-invoice_editor');
    await waitFor('the draft', async () => (await titleOf('front-invoice_editor')).includes(draft.invoice_number));
    await typeInto(driver, 'Notities', 'Levering in maart');
    await menuAtCovered('ctrl+shift+o', 'front-offerte_editor', 'ctrl+shift+i');
    assert.ok((await titleOf('front-invoice_editor')).includes(draft.invoice_number));
    assert.equal(await valueOf('Notities'), 'Levering in maart');

    // A new expense opens beneath the invoice editor (none was open: the one
    // under the relation editor has gone); once that one has gone, a typed
    // line, under a new invoice.
    const expenseEditors = async () => (await driver.findElements(By.css('[data-testid="front-expense_editor"]'))).length;
    assert.equal(await expenseEditors(), 0);
    await pressKeys(session.pid, 'ctrl+shift+e');
    await waitFor('the expense editor beneath', async () => (await expenseEditors()) === 1);
    const inFront = (front) => driver.executeScript(`return [...document.querySelectorAll('[data-testid="${front}"]')].some((s) => !s.closest('[hidden]'))`);
    assert.deepEqual([await inFront('front-invoice_editor'), await inFront('front-expense_editor')], [true, false], 'the invoice editor in front');
    answer(true);
    await (await buttonNamed(driver, 'Terug')).click();
    await waitFor('the question on leaving', async () => pendingAnswers().length === 0);
    await byTestId(driver, 'front-expense_editor');
    await (await lineField('front-expense_editor', 'Omschrijving regel 1')).sendKeys('Monitorarm');
    await (await lineField('front-expense_editor', 'Prijs per stuk regel 1')).sendKeys('10,00');
    await menuAtCovered('ctrl+shift+i', 'front-invoice_editor', 'ctrl+shift+e');
    await byTestId(driver, 'front-expense_editor');
    assert.equal(await (await lineField('front-expense_editor', 'Omschrijving regel 1')).getAttribute('value'), 'Monitorarm');
    answer(true);
    await (await buttonNamed(driver, 'Terug')).click();
    await waitFor('the question on leaving', async () => pendingAnswers().length === 0);
    assert.equal((await call(driver, 'get_expenses')).length, 0);
    assert.equal((await call(driver, 'get_invoices')).find((i) => i.id === draft.id).notes, null);
  });

  test('a new document asks before its typed input goes: a price not yet left, lines without a customer', async () => {
    const { driver } = session;
    const closed = (front) => waitFor(`${front} to close`, async () => (await driver.findElements(By.css(`[data-testid="${front}"]`))).length === 0);

    // A price still being typed when the menu's new expense comes.
    await pressKeys(session.pid, 'ctrl+shift+e');
    await byTestId(driver, 'front-expense_editor');
    const price = await lineField('front-expense_editor', 'Prijs per stuk regel 1');
    await price.sendKeys('12,50');
    answer(false);
    await menuKeyHandled(driver, session.pid, 'ctrl+shift+e');
    assert.deepEqual(pendingAnswers(), [], 'the question');
    assert.equal(await (await lineField('front-expense_editor', 'Prijs per stuk regel 1')).getAttribute('value'), '12,50');
    answer(true);
    await (await buttonNamed(driver, 'Terug')).click();
    await closed('front-expense_editor');

    // Two typed lines of a new invoice, its customer not chosen yet.
    await pressKeys(session.pid, 'ctrl+shift+i');
    await byTestId(driver, 'front-invoice_editor');
    await (await lineField('front-invoice_editor', 'Omschrijving regel 1')).sendKeys('Ontwerp');
    await (await lineField('front-invoice_editor', 'Prijs per stuk regel 1')).sendKeys('100', Key.TAB);
    await (await buttonNamed(driver, 'Regel toevoegen')).click();
    await (await lineField('front-invoice_editor', 'Omschrijving regel 2')).sendKeys('Drukwerk');
    await (await lineField('front-invoice_editor', 'Prijs per stuk regel 2')).sendKeys('50', Key.TAB);
    answer(false);
    await (await buttonNamed(driver, 'Terug')).click();
    await waitFor('the question', async () => pendingAnswers().length === 0);
    await pageAtRest(driver);
    assert.equal(await (await lineField('front-invoice_editor', 'Omschrijving regel 2')).getAttribute('value'), 'Drukwerk');
    answer(true);
    await (await buttonNamed(driver, 'Terug')).click();
    await closed('front-invoice_editor');
    assert.deepEqual(pendingAnswers(), []);
  });
});
