// Quotes from concept to invoice through the screens: the editor with its
// totals, saving, sending and accepting, the PDF, the conversion into an
// invoice, archiving from the list, and the question before the menu's
// "new quote" lets unsaved input go.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { By, Key, until } from 'selenium-webdriver';
import {
  buttonNamed,
  byTestId,
  call,
  clickAt,
  doubleClickAt,
  holdDatabase,
  holdKey,
  keyboardIn,
  makeUser,
  menuKeyHandled,
  onboard,
  pageAtRest,
  pointAt,
  pressKeys,
  saveScreenshot,
  shown,
  startDriven,
  startOnDashboard,
  waitFor,
  waitLimitMs,
  withDoubleClick,
  byAriaLabel as byLabel,
  fieldByLabel as fieldLabelled,
} from '../lib/harness.mjs';

const pad = (n) => String(n).padStart(2, '0');
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
// A date as the field shows it, in the company's format: day first.
const shownAs = (date) => date.split('-').reverse().join('-');

// A week and one calendar month on (clamped to the month's end) from today, as local dates.
function dueDates() {
  const now = new Date();
  const last = new Date(now.getFullYear(), now.getMonth() + 2, 0).getDate();
  const later = new Date(now.getFullYear(), now.getMonth() + 1, Math.min(now.getDate(), last));
  return { weekLater: iso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 7)), monthLater: iso(later) };
}

const bodyText = (driver) => driver.findElement(By.css('body')).getText();
const waitForText = (driver, text) => waitFor(`the text ${text}`, async () => (await bodyText(driver)).includes(text));

async function choose(select, optionText) {
  await (await select.findElement(By.xpath(`./option[normalize-space(.)=${JSON.stringify(optionText)}]`))).click();
}

// Types into a number field as a person does: focus, replace its text, leave it.
async function typeNumber(driver, label, text) {
  const field = await byLabel(driver, label);
  // A click into a field that already has the focus would only move the caret.
  await driver.executeScript('document.activeElement?.blur()');
  await field.click();
  // Focusing the field selects its whole text, so typing replaces it.
  await waitFor('the text selected', () =>
    driver.executeScript('const f = document.activeElement; return f.value.length > 0 && f.selectionStart === 0 && f.selectionEnd === f.value.length;'),
  );
  await field.sendKeys(text, Key.TAB);
}

// The row of the quotes list that holds this text, once the list has loaded.
const listRow = (driver, text) => shown(driver, By.xpath(`//tbody/tr[contains(., ${JSON.stringify(text)})]`), `row ${text}`);

// A click on a row's button (by its title): the list draws its rows anew
// after each action, and a row gone meanwhile is looked up again.
const clickInRow = (driver, text, title) =>
  waitFor(`a click on ${title} in row ${text}`, async () => {
    await (await (await listRow(driver, text)).findElement(By.css(`[title=${JSON.stringify(title)}]`))).click();
    return true;
  });

// Waits until the row of this quote reads as the pattern says.
async function rowReads(driver, text, pattern) {
  await waitFor(`row ${text} to read ${pattern}`, async () => {
    try {
      return pattern.test(await (await listRow(driver, text)).getText());
    } catch {
      return false;
    }
  });
}

// Opens a quote of the list in the editor; the list may still be reloading.
async function openRow(driver, text) {
  await waitFor(`row ${text} to open`, async () => {
    try {
      // A person clicks into the row: its number cell.
      await (await (await listRow(driver, text)).findElement(By.xpath('./td[1]'))).click();
      return true;
    } catch {
      return false;
    }
  });
  await byTestId(driver, 'front-offerte_editor');
}

// The quotes list, the page loaded anew: what a test before left open is let go unsaved.
async function startOnQuotes(driver) {
  await startOnDashboard(driver);
  await (await byTestId(driver, 'nav-offertes')).click();
  await byTestId(driver, 'page-offertes');
}

// One quote, given each status in turn, in a new administration, and the
// program started again on it: the editor's code is not loaded yet when the
// list is first used. Answers the session, on the quotes list, and the quote.
async function quoteOnFreshStart(user, statuses = []) {
  let session = await startDriven(user);
  const company = await onboard(session.driver, user);
  const relation = { id: '', company_id: company.id, name: 'Vrylo BV', is_customer: true, is_supplier: false, is_active: true, created_at: '' };
  const customer = await call(session.driver, 'create_business', { business: relation });
  const quote = await call(session.driver, 'create_offerte_with_lines', {
    request: {
      offerte: {
        company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: '2026-03-01',
        valid_until: '2099-12-31', subject: 'Huisstijl', intro_text: null, outro_text: null, notes: null,
      },
      lines: [{ description: 'Ontwerp logo', quantity: 1, unit_price: 50000, vat_rate: 21, total: 50000 }],
    },
  });
  for (const newStatus of statuses) await call(session.driver, 'update_offerte_status', { offerteId: quote.id, newStatus });
  await session.stop();
  session = await startDriven(user);
  await (await byTestId(session.driver, 'nav-offertes')).click();
  await listRow(session.driver, quote.offerte_number);
  return { session, quote };
}

describe('quotes from concept to invoice', () => {
  let user;
  let session;
  let driver;
  let number;
  let pdfPath;
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  const answersLeft = () => JSON.parse(fs.readFileSync(user.answersFile, 'utf8'));

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    const company = await onboard(driver, user);
    const relation = { id: '', company_id: company.id, name: 'Vrylo BV', is_customer: true, is_supplier: false, is_active: true, created_at: '' };
    await call(driver, 'create_business', { business: relation });
    await call(driver, 'create_business', { business: { ...relation, name: 'Leverancier Plint', is_customer: false, is_supplier: true } });
    pdfPath = path.join(user.home, 'offerte.pdf');
  });
  beforeEach(() => startOnQuotes(driver));

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a new quote shows the totals of its lines and is saved as a numbered concept', async () => {
    await (await buttonNamed(driver, 'Nieuwe Offerte')).click();
    await byTestId(driver, 'front-offerte_editor');
    await waitForText(driver, 'Nieuwe offerte');

    const relation = await fieldLabelled(driver, 'Relatie *');
    // Only customers are offered.
    await waitFor('the customers', async () => (await relation.getText()).includes('Vrylo BV'));
    assert.ok(!(await relation.getText()).includes('Leverancier Plint'));
    await choose(relation, 'Vrylo BV');
    await (await fieldLabelled(driver, 'Onderwerp')).sendKeys('Huisstijl');
    // The built-in introduction while the company has no default of its own.
    assert.match(await (await fieldLabelled(driver, 'Inleiding')).getAttribute('value'), /^Hartelijk dank voor uw interesse/);

    await (await byLabel(driver, 'Omschrijving regel 1')).sendKeys('Ontwerp logo');
    await typeNumber(driver, 'Aantal regel 1', '3');
    await typeNumber(driver, 'Prijs regel 1', '0,335');
    // The unit price counts in whole cents, as stored: 3 × 0,34.
    assert.equal(await (await byTestId(driver, 'line-total-1')).getText(), '€ 1,02');
    assert.equal(await (await byLabel(driver, 'Prijs regel 1')).getAttribute('value'), '0,335');

    await (await buttonNamed(driver, 'Regel toevoegen')).click();
    await (await byLabel(driver, 'Omschrijving regel 2')).sendKeys('Hosting');
    await typeNumber(driver, 'Prijs regel 2', '50');
    await choose(await byLabel(driver, 'BTW regel 2'), '9%');
    // A third row without a description counts on screen but is not saved.
    await (await buttonNamed(driver, 'Regel toevoegen')).click();
    await typeNumber(driver, 'Prijs regel 3', '10');

    // VAT per line: 21 % of 1,02 is 0,21; 9 % of 50,00 is 4,50.
    const totalsText = async () => (await (await byTestId(driver, 'offerte-totals')).getText()).replace(/\s+/g, '');
    const expected = 'Subtotaal€61,02BTW€6,81Totaal€67,83';
    await waitFor('the totals', async () => (await totalsText()) === expected).catch(() => {});
    assert.equal(await totalsText(), expected);
    await saveScreenshot(driver, 'quotes-editor');

    await (await buttonNamed(driver, 'Opslaan')).click();
    await byTestId(driver, 'page-offertes');
    const [saved] = await call(driver, 'get_offertes');
    number = saved.offerte_number;
    assert.match(number, new RegExp(`^OFF-${new Date().getUTCFullYear()}-001$`));
    assert.equal(saved.status, 'concept');
    assert.equal(saved.subject, 'Huisstijl');
    assert.equal(saved.total, 5573);
    const lines = await call(driver, 'get_offerte_lines', { offerteId: saved.id });
    assert.deepEqual(
      lines.map((l) => [l.description, l.quantity, l.unit_price, l.vat_rate, l.total]),
      [['Ontwerp logo', 3, 34, 21, 102], ['Hosting', 1, 5000, 9, 5000]],
    );
    await rowReads(driver, number, /Huisstijl.*€ 55,73.*Concept/s);
  });

  test('sending and accepting from the editor ask first', async () => {
    await openRow(driver, number);
    await waitFor('the loaded lines', async () => (await (await byLabel(driver, 'Omschrijving regel 1')).getAttribute('value')) === 'Ontwerp logo');

    // A concept is stored again before its PDF, changed or not (its lines get new ids);
    // cancelling the save dialog then leaves it stored and the editor open.
    const { id } = (await call(driver, 'get_offertes'))[0];
    const lineIds = async () => (await call(driver, 'get_offerte_lines', { offerteId: id })).map((l) => l.id).join();
    const before = await lineIds();
    answer(null);
    await (await buttonNamed(driver, 'PDF')).click();
    await waitFor('the save dialog', () => answersLeft().length === 0);
    await waitFor('the quote stored again', async () => (await lineIds()) !== before);
    // What the cancelled dialog sets off has come through.
    await pageAtRest(driver);
    await byTestId(driver, 'front-offerte_editor');
    assert.ok(!fs.existsSync(pdfPath));
    assert.ok(!(await bodyText(driver)).includes('PDF export mislukt.'));

    // "No" leaves the quote as it was.
    answer(false);
    await (await buttonNamed(driver, 'Markeer als verzonden')).click();
    await waitFor('the question', () => answersLeft().length === 0);
    await pageAtRest(driver);
    assert.equal((await call(driver, 'get_offertes'))[0].status, 'concept');

    answer(true);
    await (await buttonNamed(driver, 'Markeer als verzonden')).click();
    await byTestId(driver, 'page-offertes');
    await rowReads(driver, number, /Verstuurd/);

    await openRow(driver, number);
    await waitForText(driver, 'Deze offerte is verstuurd en kan niet meer worden bewerkt.');
    assert.equal(await (await byLabel(driver, 'Omschrijving regel 1')).isEnabled(), false);
    const accept = await buttonNamed(driver, 'Accepteren');
    assert.match(await accept.getAttribute('class'), /btn-primary/);
    answer(true);
    await accept.click();
    await byTestId(driver, 'page-offertes');
    await rowReads(driver, number, /Geaccepteerd/);
  });

  test('the PDF is saved where the save dialog says', async () => {
    await openRow(driver, number);
    answer(pdfPath);
    await (await buttonNamed(driver, 'PDF')).click();
    await waitForText(driver, 'PDF opgeslagen als offerte.pdf');
    const text = execFileSync('pdftotext', ['-enc', 'UTF-8', pdfPath, '-']).toString();
    for (const expected of [number, 'Vrylo BV', 'Huisstijl', 'Ontwerp logo', 'Hosting', '55,73']) {
      assert.ok(text.includes(expected), `the PDF names ${expected}`);
    }
    // The editor stays open after an export.
    await byTestId(driver, 'front-offerte_editor');
  });

  test('an accepted quote becomes an invoice once, opened in the invoice editor', async () => {
    const { weekLater, monthLater } = dueDates();
    await openRow(driver, number);
    const convert = await buttonNamed(driver, 'Naar factuur');
    assert.match(await convert.getAttribute('class'), /btn-primary/);
    // Escape closes the dialog and gives the focus back.
    await convert.click();
    await driver.wait(until.elementLocated(By.css('[role="dialog"]')), waitLimitMs);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor('the dialog closed', async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0);
    await waitFor('the focus back on "Naar factuur"', async () => (await driver.executeScript('return document.activeElement.getAttribute("aria-label")')) === 'Naar factuur');

    await convert.click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), waitLimitMs);
    await waitFor('the focus in the dialog', async () => (await driver.executeScript('return document.activeElement.getAttribute("role")')) === 'dialog');
    assert.match(await dialog.getText(), /Omzetten naar factuur/);
    assert.match(await dialog.getText(), /Na het omzetten kan dit niet ongedaan worden gemaakt\./);
    const due = await fieldLabelled(driver, 'Vervaldatum');
    assert.equal(await due.getAttribute('value'), shownAs(monthLater));
    assert.equal(await due.isEnabled(), false);
    const term = await byLabel(driver, 'Termijn');
    await choose(term, '1 week');
    assert.equal(await due.getAttribute('value'), shownAs(weekLater));
    await choose(term, '1 maand');
    assert.equal(await due.getAttribute('value'), shownAs(monthLater));
    await (await dialog.findElement(By.xpath(`.//button[normalize-space(.)='Omzetten naar factuur']`))).click();

    await byTestId(driver, 'front-invoice_editor');
    const [invoice] = await call(driver, 'get_invoices');
    assert.equal(invoice.status, 'draft');
    assert.equal(invoice.due_date, monthLater);
    assert.equal(invoice.total, 5573);
    const [quote] = await call(driver, 'get_offertes');
    assert.equal(quote.invoice_id, invoice.id);

    // Back from the invoice editor lands on the invoices page.
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-invoices');

    await (await byTestId(driver, 'nav-offertes')).click();
    await openRow(driver, number);
    const done = await buttonNamed(driver, 'Factuur aangemaakt');
    assert.equal(await done.isEnabled(), false);
    assert.equal(await done.getAttribute('title'), 'Er is al een factuur aangemaakt voor deze offerte.');
    await assert.rejects(
      call(driver, 'convert_offerte_to_invoice', { offerteId: quote.id, dueDate: null }),
      /Deze offerte is al omgezet naar een factuur\./,
    );
    assert.equal((await call(driver, 'get_invoices')).length, 1);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-offertes');
  });

  test('the list archives with a question and restores from the archive', async () => {
    const total = (count) => waitFor(`the total ${count}`, async () => (await (await byTestId(driver, 'count-Totaal')).getText()).endsWith(count));
    await total('1');

    answer(true);
    await clickInRow(driver, number, 'Archiveren');
    await waitForText(driver, 'Geen offertes gevonden');
    assert.ok((await call(driver, 'get_offertes'))[0].archived_at);
    await total('0');

    await choose(await byLabel(driver, 'Status'), 'Gearchiveerd');
    await clickInRow(driver, number, 'Terugzetten uit archief');
    await waitForText(driver, 'Geen offertes gevonden');
    await choose(await byLabel(driver, 'Status'), 'Alle statussen');
    await listRow(driver, number);
    assert.equal((await call(driver, 'get_offertes'))[0].archived_at, null);

    // A second quote through the list's copy, which opens the copy in the editor.
    await clickInRow(driver, number, 'Dupliceren');
    await waitForText(driver, number.replace(/001$/, '002'));
    await (await buttonNamed(driver, 'Terug')).click();
    await waitForText(driver, 'Toont 1–2 van 2 offertes');
    await rowReads(driver, number.replace(/001$/, '002'), /Huisstijl.*Concept/s);
    await saveScreenshot(driver, 'quotes-list');
  });

  test("the menu's new quote asks before unsaved input is let go", async () => {
    await (await buttonNamed(driver, 'Nieuwe Offerte')).click();
    await byTestId(driver, 'front-offerte_editor');
    const relation = await fieldLabelled(driver, 'Relatie *');
    await waitFor('the customers', async () => (await relation.getText()).includes('Vrylo BV'));
    await choose(relation, 'Vrylo BV');
    await (await fieldLabelled(driver, 'Onderwerp')).sendKeys('Nog niet opgeslagen');
    await (await byLabel(driver, 'Omschrijving regel 1')).sendKeys('Advies');
    await typeNumber(driver, 'Prijs regel 1', '80');

    // "No": the input stays.
    answer(false);
    await menuKeyHandled(driver, session.pid, 'ctrl+shift+o');
    assert.equal(answersLeft().length, 0, 'the question');
    assert.equal(await (await fieldLabelled(driver, 'Onderwerp')).getAttribute('value'), 'Nog niet opgeslagen');

    // "Yes": a fresh new quote.
    answer(true);
    await pressKeys(session.pid, 'ctrl+shift+o');
    await waitFor('a fresh form', async () => (await (await fieldLabelled(driver, 'Onderwerp')).getAttribute('value')) === '');
    assert.equal(answersLeft().length, 0);
    assert.equal(await (await fieldLabelled(driver, 'Relatie *')).getAttribute('value'), '');
    assert.equal(await (await byLabel(driver, 'Omschrijving regel 1')).getAttribute('value'), '');

    // Nothing typed that could be saved: back without a question, and nothing stored.
    answer(true);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-offertes');
    assert.equal(answersLeft().length, 1);
    assert.equal((await call(driver, 'get_offertes')).length, 2);
  });

  test("a double click on a list row's action runs it once", async () => {
    // Both clicks land before the page has drawn anything anew, as those of a
    // quick double click can; the driver's own double click waits in between.
    // A row drawn anew meanwhile is looked up again: a script given a stale element does not run.
    const doubleClick = (text, title) =>
      waitFor(`a double click on ${title} in row ${text}`, async () => {
        const button = await (await listRow(driver, text)).findElement(By.css(`[title=${JSON.stringify(title)}]`));
        await driver.executeScript('arguments[0].click(); arguments[0].click();', button);
        return true;
      });
    const copyOf = number.replace(/001$/, '002');
    const third = number.replace(/001$/, '003');
    await doubleClick(copyOf, 'Dupliceren');
    await byTestId(driver, 'front-offerte_editor');
    await waitForText(driver, third);
    await pageAtRest(driver);
    assert.equal((await call(driver, 'get_offertes')).length, 3);
    await (await buttonNamed(driver, 'Terug')).click();
    await waitForText(driver, 'Toont 1–3 van 3 offertes');

    // Two yeses ready: the question is asked once, and the deletion that worked is all that shows.
    answer(true, true);
    await doubleClick(third, 'Verwijderen');
    await waitForText(driver, 'Toont 1–2 van 2 offertes');
    await pageAtRest(driver);
    assert.deepEqual(answersLeft(), [true]);
    assert.doesNotMatch(await bodyText(driver), /Offerte niet gevonden/);
    assert.equal((await call(driver, 'get_offertes')).length, 2);
  });
});

describe('the quotes list on a fresh start', () => {
  let user;
  let session;
  let driver;
  let number;
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));

  async function freshStart() {
    await session?.stop();
    user?.remove();
    user = makeUser();
    let quote;
    ({ session, quote } = await quoteOnFreshStart(user));
    driver = session.driver;
    number = quote.offerte_number;
  }
  before(freshStart);

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a double click on "Dupliceren" makes one copy', async () => {
    // Tried again on a fresh start when the page saw two clicks.
    await withDoubleClick('"Dupliceren"', async () => {
      const duplicate = await (await listRow(driver, number)).findElement(By.css('[title="Dupliceren"]'));
      if (await doubleClickAt(driver, session.pid, duplicate)) return true;
      await freshStart();
      return false;
    });
    await byTestId(driver, 'front-offerte_editor');
    await waitForText(driver, number.replace(/001$/, '002'));
    await (await buttonNamed(driver, 'Terug')).click();
    await waitForText(driver, 'Toont 1–2 van 2 offertes');
    assert.equal((await call(driver, 'get_offertes')).length, 2);
  });

  test('an archiving refused while another program holds the database, then done, leaves no failure shown', async () => {
    // On the list, whatever the test before left open, loaded before the
    // database is held (a list that cannot load keeps what it had).
    await startOnQuotes(driver);
    await listRow(driver, number);
    const failure = By.css('[data-testid="page-offertes"] [role="alert"]');
    const archive = () => clickInRow(driver, number, 'Archiveren');
    const held = await holdDatabase(path.join(user.home, 'Administratie', 'ledgrin.db'));
    try {
      answer(true);
      await archive();
      assert.match(await (await shown(driver, failure, 'the failure')).getText(), /database is locked/);
    } finally {
      await held.release();
    }

    answer(true);
    await archive();
    await waitForText(driver, 'Toont 1–1 van 1 offertes');
    assert.ok((await call(driver, 'get_offertes')).find((o) => o.offerte_number === number).archived_at);
    // Nothing more to come of the action.
    await pageAtRest(driver);
    assert.equal((await driver.findElements(failure)).length, 0);
    // Still the one copy of the double click.
    assert.equal((await call(driver, 'get_offertes')).length, 2);
  });

  test('Enter held on a focused "Dupliceren" makes one copy, whose editor takes the keyboard', async () => {
    await startOnQuotes(driver);
    const copyOf = number.replace(/001$/, '002');
    const before = (await call(driver, 'get_offertes')).length;
    // Reached from the keyboard, not the pointer; a row drawn anew meanwhile is looked up again.
    await waitFor('"Dupliceren" focused', async () => {
      const duplicate = await (await listRow(driver, copyOf)).findElement(By.css('[title="Dupliceren"]'));
      await driver.executeScript('arguments[0].focus()', duplicate);
      return driver.executeScript('return document.activeElement === arguments[0]', duplicate);
    });
    await holdKey(session.pid, 'Return', 1500);
    await byTestId(driver, 'front-offerte_editor');
    await waitForText(driver, number.replace(/001$/, '003'));
    await waitFor('the keyboard focus in the editor', () => keyboardIn(driver, 'front-offerte_editor'));
    // A press of its own, after the held key's, reaches the editor only.
    await pressKeys(session.pid, 'Return');
    await (await buttonNamed(driver, 'Terug')).click();
    await waitForText(driver, 'Toont 1–2 van 2 offertes');
    assert.equal((await call(driver, 'get_offertes')).length, before + 1);
  });
});

describe("an accepted quote's conversion dialog", () => {
  let user;
  let session;
  let driver;
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  const answersLeft = () => JSON.parse(fs.readFileSync(user.answersFile, 'utf8'));
  const dialog = () => driver.wait(until.elementLocated(By.css('[role="dialog"]')), waitLimitMs, 'the dialog');
  const dialogClosed = () => waitFor('the dialog closed', async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0);
  // The name of the focused element while it is inside the dialog, else null.
  const focusedInDialog = () =>
    driver.executeScript(
      `const f = document.activeElement;
       return f && f.closest('[role="dialog"]') ? f.getAttribute('aria-label') ?? f.textContent.trim() : null;`,
    );
  const focusOn = (name) => waitFor(`the focus on ${name} in the dialog`, async () => (await focusedInDialog()) === name);
  const focusedLabel = () => driver.executeScript('return document.activeElement.getAttribute("aria-label")');
  const focusOutlined = () => driver.executeScript("return document.activeElement.matches(':focus-visible')");
  const cancel = async () => (await (await dialog()).findElement(By.xpath(".//button[normalize-space(.)='Annuleren']"))).click();
  const dialogFocused = () => waitFor('the dialog focused', () => driver.executeScript('return document.activeElement.getAttribute("role") === "dialog"'));
  const openDialog = async () => {
    await (await buttonNamed(driver, 'Naar factuur')).click();
    await dialog();
    await dialogFocused();
  };

  let number;
  before(async () => {
    user = makeUser();
    let quote;
    ({ session, quote } = await quoteOnFreshStart(user, ['verstuurd', 'geaccepteerd']));
    driver = session.driver;
    number = quote.offerte_number;
    await openRow(driver, number);
  });

  // Each test starts in the quote's editor with nothing over it. Where the
  // test before left more (a dialog, a toast, another screen), the page is
  // loaded anew and the quote opened again.
  beforeEach(async () => {
    const clear = await driver.executeScript(
      `const editor = [...document.querySelectorAll('[data-testid="front-offerte_editor"]')].find((e) => !e.closest('[hidden]'));
       return !!editor && editor.querySelector('h1')?.textContent === arguments[0] && !document.querySelector('[role="dialog"], [aria-live] > *');`,
      number,
    );
    if (clear) return;
    await startOnQuotes(driver);
    await openRow(driver, number);
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a double click on "Naar factuur" opens the dialog and leaves it open, with the keyboard in it', async () => {
    await withDoubleClick('"Naar factuur"', async () => {
      if (await doubleClickAt(driver, session.pid, await buttonNamed(driver, 'Naar factuur'))) return true;
      // Two clicks: the second may have closed the dialog the first opened.
      await pageAtRest(driver);
      if ((await driver.findElements(By.css('[role="dialog"]'))).length > 0) await cancel();
      await dialogClosed();
      return false;
    });
    await dialog();
    await dialogFocused();
    await cancel();
    await dialogClosed();
  });

  // Closed by a key, the focus comes back with the keyboard's outline; by the pointer, without.
  const closings = [
    ['Escape', () => pressKeys(session.pid, 'Escape'), true],
    ['"Annuleren"', cancel, false],
    ['the cross', async () => (await (await dialog()).findElement(By.css('[aria-label="Sluiten"]'))).click(), false],
    // Over the action bar's "Terug", which the click must not reach.
    ['a click on the backdrop', () => driver.actions().move({ x: 40, y: 25 }).click().perform(), false],
  ];
  for (const [way, close, outlined] of closings) {
    test(`${way} closes it with the focus back on "Naar factuur"`, async () => {
      await openDialog();
      await close();
      await dialogClosed();
      assert.equal(await focusedLabel(), 'Naar factuur');
      assert.equal(await focusOutlined(), outlined, 'the outline');
      // Nothing more to come of the press (a click through to "Terug" would have closed the editor).
      await pageAtRest(driver);
      await byTestId(driver, 'front-offerte_editor');
    });
  }

  test('a toast above it takes its own presses, and the dialog stays open with the keyboard in it', async () => {
    answer(path.join(user.home, 'offerte.pdf'));
    await (await buttonNamed(driver, 'PDF')).click();
    const toastShown = By.xpath("//*[@role='status'][contains(., 'PDF opgeslagen als offerte.pdf')]");
    const toast = await driver.wait(until.elementLocated(toastShown), waitLimitMs, 'the toast');
    // Under the pointer its timer waits; the dialog opens by keyboard meanwhile.
    await pointAt(driver, session.pid, toast);
    await driver.executeScript('arguments[0].focus()', await buttonNamed(driver, 'Naar factuur'));
    await pressKeys(session.pid, 'Return');
    await dialog();
    await dialogFocused();
    await pressKeys(session.pid, 'Tab');
    await focusOn('Sluiten');
    await saveScreenshot(driver, 'quotes-toast-over-dialog');

    await clickAt(driver, session.pid, await toast.findElement(By.css('p')));
    await clickAt(driver, session.pid, await toast.findElement(By.css('[aria-label="Sluiten"]')));
    await waitFor('the toast closed', async () => (await driver.findElements(toastShown)).length === 0);
    await pageAtRest(driver);
    assert.equal((await driver.findElements(By.css('[role="dialog"]'))).length, 1, 'the dialog still open');
    assert.equal(await focusedInDialog(), 'Sluiten', 'the focus where it was in the dialog');
    await pressKeys(session.pid, 'shift+Tab');
    await focusOn('Omzetten naar factuur');
    await pressKeys(session.pid, 'Tab');
    await focusOn('Sluiten');
    assert.equal(await focusOutlined(), true, 'the outline');
    await pressKeys(session.pid, 'Escape');
    await dialogClosed();
  });

  test('Tab and Shift+Tab go round inside it, and Enter presses the button they reach there', async () => {
    await openDialog();
    await pressKeys(session.pid, 'Tab', 'Tab', 'Tab', 'Tab');
    await focusOn('Omzetten naar factuur');
    await pressKeys(session.pid, 'Tab');
    await focusOn('Sluiten');
    assert.equal(await focusOutlined(), true, 'the outline after going round');
    await pressKeys(session.pid, 'shift+Tab');
    await focusOn('Omzetten naar factuur');
    assert.equal(await focusOutlined(), true, 'the outline after going back round');
    await saveScreenshot(driver, 'quotes-conversion-dialog-tabbed');
    await pressKeys(session.pid, 'Escape');
    await dialogClosed();

    // The first Shift+Tab, then Enter: the quote becomes an invoice, and nothing under the dialog asks or archives.
    await openDialog();
    await pressKeys(session.pid, 'shift+Tab');
    await focusOn('Omzetten naar factuur');
    answer(true);
    await pressKeys(session.pid, 'Return');
    await byTestId(driver, 'front-invoice_editor');
    // Nothing more to come of the key: a question it set off would have been asked.
    await pageAtRest(driver);
    assert.deepEqual(answersLeft(), [true]);
    const [quote] = await call(driver, 'get_offertes');
    assert.equal(quote.archived_at, null);
    assert.equal(quote.invoice_id, (await call(driver, 'get_invoices'))[0].id);
  });
});
