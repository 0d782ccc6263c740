// An invoice through its whole life in the screens: made with two lines,
// saved, sent, exported as PDF, partly credited, paid, and found again in the
// list; a credit above what remains is refused; a menu "new invoice" asks
// before it lets unsaved input go; a date is read as a Dutch user means it;
// an invoice or credit-note edit is stored whole or not at all.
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
  doubleClickAt,
  holdDatabase,
  inScreen,
  makeUser,
  menuKeyHandled,
  onboard,
  pageAtRest,
  pressKeys,
  saveScreenshot,
  shown,
  startDriven,
  startOnDashboard,
  waitFor,
  waitLimitMs,
  withDoubleClick,
  byAriaLabel as byAria,
  fieldByLabel as byLabel,
} from '../lib/harness.mjs';
import { textContrast } from '../lib/pixels.mjs';

const xpathText = (text) => JSON.stringify(text);

// The editor in front once it shows this title: drawn with its fields, no
// longer "Laden...", and showing the record the last action gave it.
const editorTitled = (driver, screen, title) => inScreen(driver, `front-${screen}`, By.xpath(`.//h1[normalize-space(.)=${xpathText(title)}]`));

// The shown row of the invoices list with this number.
const rowOf = (driver, number) => shown(driver, By.xpath(`//tr[td[contains(., ${xpathText(number)})]]`), `the row of ${number}`);

// A click into the row of this number (its first cell, or what the locator
// finds in it) as a person clicks: the list loads again, its rows drawn anew,
// whenever the window gets the focus, and a row gone meanwhile is looked up again.
const clickInRow = (driver, number, locator = By.css('td')) =>
  waitFor(`a click in the row of ${number}`, async () => {
    await (await (await rowOf(driver, number)).findElement(locator)).click();
    return true;
  });

// The editor in front once a save has come through: "Opslaan" is back from
// "Opslaan...", with nothing left to save.
const nothingToSave = (driver) =>
  waitFor('nothing left to save', async () => (await (await buttonNamed(driver, 'Opslaan')).getAttribute('title')) === 'Geen wijzigingen om op te slaan.');

async function choose(select, text) {
  await (await select.findElement(By.xpath(`./option[normalize-space(.)=${xpathText(text)}]`))).click();
}

// Types over a field's text as a person does, leaving it with Tab.
async function type(element, text) {
  await element.click();
  await element.getDriver().executeScript('arguments[0].select()', element);
  await element.sendKeys(text, Key.TAB);
}

// The button once it can be used; while the screen redraws it may be gone for a moment.
async function enabled(driver, label) {
  try {
    const button = await buttonNamed(driver, label);
    return (await button.isEnabled()) && button;
  } catch {
    return false;
  }
}

const clickWhenEnabled = async (driver, label) => (await waitFor(`${label} enabled`, () => enabled(driver, label))).click();

// Texts compared without their white space: a flex row renders its parts without a separator.
const squeeze = (text) => text.replace(/\s+/g, '');
const has = (text, part) => squeeze(text).includes(squeeze(part));
const pageText = (driver) => driver.executeScript('return document.body.innerText');
const waitForText = (driver, text, timeoutMs) =>
  waitFor(JSON.stringify(text), async () => has(await pageText(driver), text), timeoutMs);

describe('invoices in the screens', () => {
  let user;
  let session;
  let driver;
  let company;
  let customer;
  let invoice;
  const year = String(new Date().getFullYear());
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  const pendingAnswers = () => JSON.parse(fs.readFileSync(user.answersFile, 'utf8'));

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    company = await onboard(driver, user);
    const relation = (name, is_customer) => ({
      id: '', company_id: company.id, name, trade_name: null, legal_form: 'bv', address: null, country: null,
      vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
      is_customer, is_supplier: !is_customer, notes: null, is_active: true, created_at: '',
    });
    customer = await call(driver, 'create_business', { business: relation('Van Dijk Installaties', true) });
    await call(driver, 'create_business', { business: relation('Papierhandel Noord', false) });
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a new invoice with two lines shows its totals and is stored as shown', async () => {
    await (await byTestId(driver, 'nav-invoices')).click();
    await byTestId(driver, 'page-invoices');
    await waitForText(driver, 'Geen facturen gevonden');
    await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
    await editorTitled(driver, 'invoice_editor', 'Nieuwe Factuur');
    const editor = await byTestId(driver, 'front-invoice_editor');

    // Only customers are offered.
    const customerSelect = await byLabel(driver, 'Klant *');
    const offered = await customerSelect.getText();
    assert.ok(offered.includes('Van Dijk Installaties') && !offered.includes('Papierhandel Noord'), offered);
    await choose(customerSelect, 'Van Dijk Installaties');

    await type(await byAria(driver, 'Omschrijving regel 1'), 'Ontwerp logo');
    await type(await byAria(driver, 'Aantal regel 1'), '3');
    await type(await byAria(driver, 'Prijs per stuk regel 1'), '19,99');
    await (await buttonNamed(driver, 'Regel toevoegen')).click();
    await type(await byAria(driver, 'Omschrijving regel 2'), 'Stickers');
    await type(await byAria(driver, 'Aantal regel 2'), '8');
    await type(await byAria(driver, 'Prijs per stuk regel 2'), '0,125');
    await choose(await byAria(driver, 'BTW regel 2'), '9%');

    // The price stays and shows as typed; the amount follows the price in whole cents.
    assert.equal(await (await byAria(driver, 'Prijs per stuk regel 2')).getAttribute('value'), '0,125');
    const lineTotals = await Promise.all((await driver.findElements(By.css('[data-testid^="line-total-"]'))).map((e) => e.getText()));
    assert.deepEqual(lineTotals, ['€ 59,97', '€ 1,04']);
    const totals = await (await byTestId(driver, 'totals')).getText();
    for (const part of ['Subtotaal € 61,01', 'BTW (Gemengd) € 12,68', 'Totaal € 73,69'])
      assert.ok(has(totals, part), `${JSON.stringify(part)} in ${JSON.stringify(totals)}`);
    assert.ok(await editor.isDisplayed());
    await saveScreenshot(driver, 'invoice-editor');

    await clickWhenEnabled(driver, 'Opslaan');
    await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0001`);
    [invoice] = await call(driver, 'get_invoices');
    assert.equal(invoice.invoice_number, `INV-${year}-0001`);
    assert.deepEqual(
      [invoice.business_id, invoice.status, invoice.subtotal, invoice.vat_total, invoice.total],
      [customer.id, 'draft', 6101, 1268, 7369],
    );
    const lines = await call(driver, 'get_invoice_lines', { invoiceId: invoice.id });
    assert.deepEqual(
      lines.map((l) => [l.description, l.quantity, l.unit_price, l.vat_rate, l.total]),
      [
        ['Ontwerp logo', 3, 1999, 21, 5997],
        ['Stickers', 8, 13, 9, 104],
      ],
    );
    // Saved: nothing left to save, and sending is the next step.
    assert.equal(await (await buttonNamed(driver, 'Opslaan')).isEnabled(), false);
    assert.equal(await (await buttonNamed(driver, 'Opslaan')).getAttribute('title'), 'Geen wijzigingen om op te slaan.');
  });

  test('marked sent, it locks and exports its PDF through the save dialog', async () => {
    answer(true);
    await clickWhenEnabled(driver, 'Markeer als verzonden');
    await waitFor('the invoice to be sent', async () => (await call(driver, 'get_invoices'))[0].status === 'sent');
    await waitFor('Markeer betaald enabled', () => enabled(driver, 'Markeer betaald'));
    await waitForText(driver, 'Wijzigingen kunnen alleen worden doorgevoerd via een creditnota.');
    assert.equal(await (await byLabel(driver, 'Klant *')).isEnabled(), false);

    const pdf = path.join(user.home, 'Facturen', `INV-${year}-0001.pdf`);
    fs.mkdirSync(path.dirname(pdf), { recursive: true });
    answer(pdf);
    await (await buttonNamed(driver, 'PDF')).click();
    await waitForText(driver, `PDF opgeslagen als INV-${year}-0001.pdf`, 2 * waitLimitMs);
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    for (const part of [`INV-${year}-0001`, 'Van Dijk Installaties', 'Ontwerp logo', 'Stickers', '73,69'])
      assert.ok(text.includes(part), `${JSON.stringify(part)} in the PDF:\n${text}`);
    // Closed, so that nothing lies over the dates the next test reads.
    const toast = By.xpath(`//*[@role='status'][contains(., ${xpathText(`PDF opgeslagen als INV-${year}-0001.pdf`)})]`);
    await (await (await shown(driver, toast, 'the toast')).findElement(By.css('[aria-label="Sluiten"]'))).click();
    await waitFor('the toast gone', async () => (await driver.findElements(toast)).length === 0);
  });

  // A sent invoice's date fields are disabled; their dates must still read on
  // both themes' disabled ground.
  test('a sent invoice\'s dates can be read in the light and the dark theme', async () => {
    const theme = () => driver.executeScript('return document.documentElement.classList.contains("dark") ? "dark" : "light"');
    for (const shown of ['light', 'dark']) {
      if ((await theme()) !== shown) await pressKeys(session.pid, 'ctrl+shift+d');
      await waitFor(`the ${shown} theme`, async () => (await theme()) === shown);
      for (const label of ['Factuurdatum *', 'Vervaldatum *']) {
        const field = await byLabel(driver, label);
        assert.equal(await field.isEnabled(), false, label);
        // Looked at until the theme's change is painted.
        let ratio;
        await waitFor(`${label} to read at 4.5:1 in the ${shown} theme`, async () => (ratio = await textContrast(driver, field)) >= 4.5).catch(
          (e) => assert.fail(`${e.message}; it reads at ${ratio.toFixed(2)}:1`),
        );
      }
    }
    await pressKeys(session.pid, 'ctrl+shift+d');
    await waitFor('the light theme again', async () => (await theme()) === 'light');
  });

  test('a partial credit note, once sent, shows as partly credited in the list', async () => {
    await clickWhenEnabled(driver, 'Creditnota maken');
    await editorTitled(driver, 'credit_note_editor', 'Nieuwe creditnota');
    await waitForText(driver, `Creditering op factuur INV-${year}-0001`);
    const info = await (await byTestId(driver, 'credit-info')).getText();
    assert.equal(info, 'Factuurbedrag € 73,69 · nog te crediteren € 73,69');
    // The invoice's lines are copied; credit one logo and not the stickers.
    await type(await byAria(driver, 'Aantal regel 1'), '1');
    await (await byAria(driver, 'Verwijder regel 2')).click();
    await waitForText(driver, 'Totaal te crediteren € 24,19');

    await clickWhenEnabled(driver, 'Opslaan');
    await editorTitled(driver, 'credit_note_editor', `Creditnota CN-${year}-0001`);
    const [note] = await call(driver, 'get_credit_notes');
    assert.deepEqual([note.original_invoice_id, note.status, note.total], [invoice.id, 'draft', 2419]);

    answer(true);
    await clickWhenEnabled(driver, 'Markeer als verzonden');
    await waitForText(driver, 'en kan niet meer worden gewijzigd.');
    assert.equal((await call(driver, 'get_credit_notes'))[0].status, 'sent');

    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-invoices');
    // The row is looked up on each look: the list loads again when the window gets the focus.
    const row = () => rowOf(driver, `INV-${year}-0001`);
    await waitFor('the credit badge', async () => (await (await row()).getText()).includes('Deels gecrediteerd (€ 24,19)'));
    assert.ok((await (await row()).getText()).includes('Verzonden'));
  });

  // From here on each test starts from the invoices list, loaded anew: what a
  // test before left open is let go unsaved.
  describe('from the list', () => {
    beforeEach(async () => {
      await startOnDashboard(driver);
      await (await byTestId(driver, 'nav-invoices')).click();
      await byTestId(driver, 'page-invoices');
    });

    test('a credit note above the remaining amount is refused', async () => {
      await clickInRow(driver, `INV-${year}-0001`);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0001`);
      await waitForText(driver, `CN-${year}-0001`);
      await clickWhenEnabled(driver, 'Creditnota maken');
      await editorTitled(driver, 'credit_note_editor', 'Nieuwe creditnota');
      const info = await (await byTestId(driver, 'credit-info')).getText();
      assert.equal(info, 'Factuurbedrag € 73,69 · al gecrediteerd € 24,19 · nog te crediteren € 49,50');
      await waitForText(
        driver,
        `Het totaal van deze creditnota (€ 73,69) is hoger dan wat er nog te crediteren valt op factuur INV-${year}-0001 (€ 49,50). Verlaag het aantal of de prijs op de regels hieronder.`,
      );
      const save = await buttonNamed(driver, 'Opslaan');
      assert.equal(await save.isEnabled(), false);
      await saveScreenshot(driver, 'credit-note-editor');
      assert.equal(await save.getAttribute('title'), 'Het bedrag is hoger dan wat er nog te crediteren valt op deze factuur.');
      // The native side holds the same limit.
      const refused = await call(driver, 'create_credit_note_with_lines', {
        request: {
          original_invoice_id: invoice.id,
          credit_note_date: invoice.invoice_date,
          notes: null,
          lines: [{ description: 'Ontwerp logo', quantity: 3, unit_price: 1999, vat_rate: 21, total: 5997 }],
        },
      }).then(
        () => null,
        (e) => e.message,
      );
      assert.match(refused, /Je kunt niet meer crediteren dan het factuurbedrag van € 73,69\. Al gecrediteerd \(inclusief concepten\): € 24,19\./);

      // Leaving with the copied lines asks first.
      answer(true);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
      assert.deepEqual(pendingAnswers(), []);
      assert.equal((await call(driver, 'get_credit_notes')).length, 1);
    });

    test('the list marks it paid, and searches and filters', async () => {
      // Two more drafts, so there is something to search and filter.
      const draft = (n) => ({
        invoice: {
          id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
          invoice_date: `${year}-01-0${n}`, due_date: `${year}-02-0${n}`, status: 'draft', subtotal: n * 1000,
          vat_total: n * 210, total: n * 1210, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: `Onderhoud ${n}`, quantity: 1, unit_price: n * 1000, vat_rate: 21, total: n * 1000 }],
      });
      await call(driver, 'create_invoice_with_lines', { request: draft(2) });
      await call(driver, 'create_invoice_with_lines', { request: draft(3) });
      await (await byTestId(driver, 'nav-dashboard')).click();
      await (await byTestId(driver, 'nav-invoices')).click();
      await waitFor('three rows', async () => (await driver.findElements(By.css('[data-testid="invoice-row"]'))).length === 3);

      answer(true);
      await clickInRow(driver, `INV-${year}-0001`, By.css('[aria-label="Markeer als betaald"]'));
      await waitFor('paid', async () => (await call(driver, 'get_invoices')).find((i) => i.id === invoice.id).status === 'paid');
      await waitFor(
        'the counts',
        async () => squeeze(await (await byTestId(driver, 'invoice-counts')).getText()) === squeeze('Totaal 3 Concept 2 Verzonden 0 Betaald 1 Verlopen 0'),
      );

      // The numbers of the rows shown; none while the list redraws.
      const rows = async () =>
        Promise.all(
          (await driver.findElements(By.css('[data-testid="invoice-row"]'))).map(async (r) => (await r.findElement(By.css('td'))).getText()),
        ).catch(() => []);
      const search = await shown(driver, By.css('[data-search-input]'), 'the search field');
      await search.sendKeys('0002');
      await waitFor('one match', async () => (await rows()).join() === `INV-${year}-0002`);
      await search.sendKeys(...'0002'.split('').map(() => Key.BACK_SPACE));
      await waitFor('all three again', async () => (await rows()).length === 3);
      await choose(await byAria(driver, 'Status'), 'Betaald');
      await waitFor('the paid one', async () => (await rows()).join() === `INV-${year}-0001`);
      await choose(await byAria(driver, 'Status'), 'Alle statussen');
      await waitFor('all three', async () => (await rows()).length === 3);
      await waitForText(driver, 'Toont 1–3 van 3 facturen');
      await saveScreenshot(driver, 'invoice-list');

      // By number first: the paid one (dated today) may already be last by date, in the year's first days.
      await (await buttonNamed(driver, 'Factuurnummer')).click();
      await waitFor('sorted by number', async () => (await rows()).join() === [1, 2, 3].map((n) => `INV-${year}-000${n}`).join());
      await (await buttonNamed(driver, 'Status')).click();
      await waitFor('sorted by status', async () => (await rows()).at(-1) === `INV-${year}-0001`);
    });

    test('an invoice made from a quote links back to it, and "Opmaak" opens the design', async () => {
      const offerte = await call(driver, 'create_offerte_with_lines', {
        request: {
          offerte: {
            company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: invoice.invoice_date,
            valid_until: '2099-12-31', subject: 'Nieuwe huisstijl', intro_text: null, outro_text: null, notes: null,
          },
          lines: [{ description: 'Huisstijl', quantity: 1, unit_price: 50000, vat_rate: 21, total: 50000 }],
        },
      });
      await call(driver, 'update_offerte_status', { offerteId: offerte.id, newStatus: 'verstuurd' });
      await call(driver, 'update_offerte_status', { offerteId: offerte.id, newStatus: 'geaccepteerd' });
      const converted = await call(driver, 'convert_offerte_to_invoice', { offerteId: offerte.id, dueDate: null });

      await (await byTestId(driver, 'nav-dashboard')).click();
      await (await byTestId(driver, 'nav-invoices')).click();
      await clickInRow(driver, converted.invoice_number);
      await editorTitled(driver, 'invoice_editor', `Factuur ${converted.invoice_number}`);
      await waitForText(driver, `Omgezet van offerte ${offerte.offerte_number}`);
      await (await buttonNamed(driver, 'Offerte openen')).click();
      await byTestId(driver, 'front-offerte_editor');
      assert.equal((await driver.findElements(By.css('[data-testid="front-invoice_editor"]'))).length, 0);
      await (await buttonNamed(driver, 'Terug')).click();

      await (await byTestId(driver, 'nav-invoices')).click();
      await (await buttonNamed(driver, 'Opmaak')).click();
      await byTestId(driver, 'front-invoice_customization');
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
    });

    test('a menu "new invoice" asks before it lets unsaved input go', async () => {
      await clickInRow(driver, `INV-${year}-0002`);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0002`);
      const notes = await byLabel(driver, 'Notities');
      await notes.sendKeys('Graag binnen 14 dagen betalen.');

      answer(false);
      await pressKeys(session.pid, 'ctrl+shift+i');
      await waitFor('the question', async () => pendingAnswers().length === 0);
      // What the answer sets off has come through.
      await pageAtRest(driver);
      assert.equal(await (await byLabel(driver, 'Notities')).getAttribute('value'), 'Graag binnen 14 dagen betalen.');
      await waitForText(driver, `Factuur INV-${year}-0002`);

      answer(true);
      await pressKeys(session.pid, 'ctrl+shift+i');
      await editorTitled(driver, 'invoice_editor', 'Nieuwe Factuur');
      assert.equal(await (await byLabel(driver, 'Notities')).getAttribute('value'), '');
      assert.equal((await call(driver, 'get_invoices')).find((i) => i.invoice_number === `INV-${year}-0002`).notes, null);

      // Nothing typed in the new one: a second "new invoice" asks nothing.
      answer(false);
      await menuKeyHandled(driver, session.pid, 'ctrl+shift+i');
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
      assert.deepEqual(pendingAnswers(), [false]);
    });

    test('a price typed and not yet left counts as typed when the menu makes a new invoice', async () => {
      const price = () => byAria(driver, 'Prijs per stuk regel 1');
      const value = async (element) => (await element).getAttribute('value');
      // Typed over the field's text, the focus left in it.
      const typeAndStay = async (element, text) => {
        await element.click();
        await driver.executeScript('arguments[0].select()', element);
        await element.sendKeys(text);
      };

      const count = (await call(driver, 'get_invoices')).length;
      await clickInRow(driver, `INV-${year}-0002`);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0002`);
      await typeAndStay(await price(), '250');
      answer(false);
      await pressKeys(session.pid, 'ctrl+shift+i');
      await waitFor('the question', async () => pendingAnswers().length === 0);
      await pageAtRest(driver);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0002`);
      assert.equal(await value(price()), '250,00');
      await waitForText(driver, 'Totaal € 302,50');
      answer(true);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
      assert.deepEqual(pendingAnswers(), []);

      // A new one with a customer, a description and a price still being typed.
      await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
      await editorTitled(driver, 'invoice_editor', 'Nieuwe Factuur');
      await choose(await byLabel(driver, 'Klant *'), 'Van Dijk Installaties');
      await type(await byAria(driver, 'Omschrijving regel 1'), 'Onderhoud');
      await typeAndStay(await price(), '40');
      answer(false);
      await pressKeys(session.pid, 'ctrl+shift+i');
      await waitFor('the question', async () => pendingAnswers().length === 0);
      await pageAtRest(driver);
      assert.deepEqual(
        [await value(byLabel(driver, 'Klant *')), await value(byAria(driver, 'Omschrijving regel 1')), await value(price())],
        [customer.id, 'Onderhoud', '40,00'],
      );
      answer(true);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
      assert.deepEqual(pendingAnswers(), []);
      const invoices = await call(driver, 'get_invoices');
      assert.deepEqual([invoices.length, invoices.find((i) => i.invoice_number === `INV-${year}-0002`).subtotal], [count, 2000]);
    });

    test('a date typed with a two-digit year is 20yy; one before 1900 is refused', async () => {
      await (await buttonNamed(driver, 'Nieuwe Factuur')).click();
      await editorTitled(driver, 'invoice_editor', 'Nieuwe Factuur');
      await choose(await byLabel(driver, 'Klant *'), 'Van Dijk Installaties');
      await type(await byAria(driver, 'Omschrijving regel 1'), 'Onderhoud');
      await type(await byAria(driver, 'Prijs per stuk regel 1'), '50');
      const date = await byLabel(driver, 'Factuurdatum *');
      const value = (field) => driver.executeScript('return arguments[0].value', field);
      const known = new Set((await call(driver, 'get_invoices')).map((i) => i.id));
      const added = async () => (await call(driver, 'get_invoices')).filter((i) => !known.has(i.id));

      await date.click();
      await date.sendKeys('15-12-1899', Key.TAB);
      assert.equal(await value(date), '15-12-1899');
      await clickWhenEnabled(driver, 'Opslaan');
      await waitForText(driver, 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.');
      assert.deepEqual(await added(), []);

      await date.click();
      await date.sendKeys('15-12-26', Key.TAB);
      assert.equal(await value(date), '15-12-2026');
      assert.equal(await value(await byLabel(driver, 'Vervaldatum *')), '15-01-2027');
      await waitForText(driver, '31 dagen');
      await clickWhenEnabled(driver, 'Opslaan');
      const [made] = await waitFor('the new invoice', async () => {
        const fresh = await added();
        return fresh.length > 0 && fresh;
      });
      assert.deepEqual([made.invoice_date, made.due_date], ['2026-12-15', '2027-01-15']);
      // Left once the save has come through, not while it still reads the invoice back.
      await editorTitled(driver, 'invoice_editor', `Factuur ${made.invoice_number}`);
      await nothingToSave(driver);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
    });

    // The lines are written after the header: a refused line takes the header
    // back with it, and the next save stores the edit whole.
    async function refusedOnceThenStoredWhole(table, stored, whole) {
      const database = path.join(user.home, 'Administratie', 'ledgrin.db');
      const before = await stored();
      execFileSync('sqlite3', [database, `CREATE TRIGGER refuse_line BEFORE INSERT ON ${table} BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;`]);
      try {
        await clickWhenEnabled(driver, 'Opslaan');
        await waitForText(driver, 'Fout bij opslaan: regel geweigerd');
        assert.deepEqual(await stored(), before);
      } finally {
        // Also when the refusal failed to show: no later line may be refused.
        execFileSync('sqlite3', [database, 'DROP TRIGGER IF EXISTS refuse_line;']);
      }
      await clickWhenEnabled(driver, 'Opslaan');
      // Not the button's "Opslaan..." while it saves: the save come through.
      await nothingToSave(driver);
      assert.deepEqual(await stored(), whole);
    }

    test('an edit whose lines cannot be stored stores nothing, and the next save stores it whole', async () => {
      const stored = async () => {
        const found = (await call(driver, 'get_invoices')).find((i) => i.invoice_number === `INV-${year}-0002`);
        const lines = await call(driver, 'get_invoice_lines', { invoiceId: found.id });
        return [found.total, found.notes, lines.map((l) => [l.description, l.unit_price, l.total])];
      };
      await clickInRow(driver, `INV-${year}-0002`);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0002`);
      await (await byLabel(driver, 'Notities')).sendKeys('Nieuwe prijs');
      await type(await byAria(driver, 'Prijs per stuk regel 1'), '30,00');
      await waitForText(driver, 'Totaal € 36,30');
      await refusedOnceThenStoredWhole('invoice_lines', stored, [3630, 'Nieuwe prijs', [['Onderhoud 2', 3000, 3000]]]);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
    });

    test('a credit-note edit whose lines cannot be stored stores nothing, and the next save stores it whole', async () => {
      const draft = (await call(driver, 'get_invoices')).find((i) => i.invoice_number === `INV-${year}-0002`);
      const note = await call(driver, 'create_credit_note_with_lines', {
        request: {
          original_invoice_id: draft.id,
          credit_note_date: draft.invoice_date,
          notes: null,
          lines: [{ description: 'Onderhoud 2', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
        },
      });
      const stored = async () => {
        const found = (await call(driver, 'get_credit_notes')).find((c) => c.id === note.id);
        const lines = await call(driver, 'get_credit_note_lines', { creditNoteId: note.id });
        return [found.total, found.notes, lines.map((l) => [l.description, l.quantity, l.total])];
      };
      await clickInRow(driver, `INV-${year}-0002`);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0002`);
      await (await shown(driver, By.xpath(`//button[contains(., ${xpathText(note.credit_note_number)})]`), note.credit_note_number)).click();
      await editorTitled(driver, 'credit_note_editor', `Creditnota ${note.credit_note_number}`);
      await type(await byAria(driver, 'Aantal regel 1'), '2');
      await (await byLabel(driver, 'Notities')).sendKeys('Twee beurten');
      await waitForText(driver, 'Totaal te crediteren € 24,20');
      // The date and notes are written first, the lines after them.
      await refusedOnceThenStoredWhole('credit_note_lines', stored, [2420, 'Twee beurten', [['Onderhoud 2', 2, 2000]]]);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'front-invoice_editor');
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
    });
  });
});

describe('invoices on a fresh start', () => {
  let user;
  let session;
  let driver;
  const year = String(new Date().getFullYear());
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  const pendingAnswers = () => JSON.parse(fs.readFileSync(user.answersFile, 'utf8'));
  const failure = By.css('[data-testid="page-invoices"] [role="alert"]');

  // Two invoices, a draft and a sent one, and the program started again on
  // them: the editor's code is not loaded yet when it is first opened.
  async function freshStart() {
    await session?.stop();
    user?.remove();
    user = makeUser();
    session = await startDriven(user);
    const company = await onboard(session.driver, user);
    const customer = await call(session.driver, 'create_business', {
      business: { id: '', company_id: company.id, name: 'Van Dijk Installaties', is_customer: true, is_supplier: false, is_active: true, created_at: '' },
    });
    for (const n of [1, 2]) {
      await call(session.driver, 'create_invoice_with_lines', {
        request: {
          invoice: {
            id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
            invoice_date: `${year}-01-0${n}`, due_date: '2099-12-31', status: 'draft', subtotal: 1000,
            vat_total: 210, total: 1210, paid_at: null, sent_at: null, notes: null, created_at: '',
          },
          lines: [{ description: `Onderhoud ${n}`, quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
        },
      });
    }
    const second = (await call(session.driver, 'get_invoices')).find((i) => i.invoice_number === `INV-${year}-0002`);
    await call(session.driver, 'update_invoice_status', { invoiceId: second.id, status: 'sent' });
    await session.stop();
    session = await startDriven(user);
    driver = session.driver;
    await (await byTestId(driver, 'nav-invoices')).click();
    await rowOf(driver, `INV-${year}-0002`);
  }
  before(freshStart);

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('a double click on the editor\'s "Verwijderen" asks once and deletes the draft', async () => {
    // Tried again on a fresh start when the page saw two clicks.
    await withDoubleClick('"Verwijderen"', async () => {
      await clickInRow(driver, `INV-${year}-0001`);
      await editorTitled(driver, 'invoice_editor', `Factuur INV-${year}-0001`);
      // Two yeses ready: the first question is answered at once.
      answer(true, true);
      if (await doubleClickAt(driver, session.pid, await waitFor('Verwijderen enabled', () => enabled(driver, 'Verwijderen')))) return true;
      await freshStart();
      return false;
    });
    await byTestId(driver, 'page-invoices');
    await waitFor('the draft gone', async () => (await call(driver, 'get_invoices')).length === 1);
    await waitForText(driver, 'Toont 1–1 van 1 facturen');
    assert.deepEqual(pendingAnswers(), [true]);
  });

  test('marking paid refused while another program holds the database, then done, leaves no failure shown', async () => {
    // On the list, whatever the test before left open, loaded before the
    // database is held (a list that cannot load keeps what it had).
    await startOnDashboard(driver);
    await (await byTestId(driver, 'nav-invoices')).click();
    await rowOf(driver, `INV-${year}-0002`);
    const markPaid = () => clickInRow(driver, `INV-${year}-0002`, By.css('[aria-label="Markeer als betaald"]'));
    const held = await holdDatabase(path.join(user.home, 'Administratie', 'ledgrin.db'));
    try {
      answer(true);
      await markPaid();
      assert.match(await (await shown(driver, failure, 'the failure')).getText(), /database is locked/);
    } finally {
      await held.release();
    }

    answer(true);
    await markPaid();
    await waitFor('paid', async () => (await call(driver, 'get_invoices'))[0].status === 'paid');
    // The list loaded again after it, and the page at rest: nothing more to come.
    await waitFor('the row paid', async () => has(await (await rowOf(driver, `INV-${year}-0002`)).getText(), 'Betaald'));
    await pageAtRest(driver);
    assert.equal((await driver.findElements(failure)).length, 0, 'the failure gone');
  });
});
