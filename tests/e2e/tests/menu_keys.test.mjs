// Menu shortcuts pressed right after typing, as real key presses through the
// window, while the page is busy for a moment: every key typed before the
// shortcut reaches its field first, in the order typed, and a shortcut that
// leaves the screen as it was leaves the focus in the field.
import { before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, inScreen, onboardedProgram, pressAtOnce, startOnDashboard, waitFor } from '../lib/harness.mjs';
import { field } from '../lib/settings.mjs';

describe('menu keys right after typing', () => {
  const program = onboardedProgram();
  let invoice;

  const driver = () => program.session.driver;
  const price = () => inScreen(driver(), 'front-invoice_editor', By.css('[aria-label="Prijs per stuk regel 1"]'));

  before(async () => {
    const company = await call(driver(), 'get_company');
    const relation = await call(driver(), 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Drukwerk Noord', trade_name: null, legal_form: null, address: null,
        country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    invoice = await call(driver(), 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: relation.id, contact_id: null, invoice_number: '',
          invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: 10000, vat_total: 2100,
          total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: 'Folders', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
      },
    });
  });

  // Each test starts on the Dashboard, whatever the one before left open.
  beforeEach(() => startOnDashboard(driver()));

  // The field focused with its text selected, so typing replaces it.
  const selectField = async (element) => {
    await element.click();
    await driver().executeScript('arguments[0].select()', element);
  };

  // The page is busy for 800 ms from the first key it gets, so the keys
  // pressed after that one wait to be delivered.
  const busyFromFirstKey = () =>
    driver().executeScript(`window.addEventListener('keydown', () => {
      const end = performance.now() + 800;
      while (performance.now() < end);
    }, { capture: true, once: true });`);

  // Notes when the page has handled a menu event: the frame's own listener
  // runs first, and what it puts off to the next turn runs before this note.
  const noteEvent = (event) =>
    driver().executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.handledEvents = [];
       window.__ledgrin.listen(arguments[0], () => setTimeout(() => window.handledEvents.push(arguments[0]), 0)).then(() => done());`,
      event,
    );
  const eventHandled = () => waitFor('the menu event handled', () => driver().executeScript('return window.handledEvents.length > 0'));
  const focused = () => driver().executeScript('return document.activeElement');

  // Types the start of a text, presses the shortcut and types the rest, all
  // while the page is busy with the first key.
  async function typeAroundShortcut(element, [start, rest], keys, event) {
    await selectField(element);
    await noteEvent(event);
    await busyFromFirstKey();
    await pressAtOnce(program.session.pid, [{ type: start }, { keys: [keys] }, { type: rest }]);
    await eventHandled();
  }

  test('refresh on Settings leaves the phone number being typed in its field', async () => {
    await (await byTestId(driver(), 'nav-settings')).click();
    const phone = await field(driver(), 'Telefoon');
    await typeAroundShortcut(phone, ['050', ' 12'], 'ctrl+r', 'menu:refresh');
    await waitFor('the typing', async () => (await phone.getAttribute('value')) === '050 12');
    assert.equal(await (await focused()).getAttribute('id'), await phone.getAttribute('id'));
  });

  test('the open invoice takes a price typed before the menu keys', async () => {
    await (await byTestId(driver(), 'nav-invoices')).click();
    await waitFor('the invoice in the list', async () => {
      const [row] = await driver().findElements(By.xpath(`//tr/td[contains(., ${JSON.stringify(invoice.invoice_number)})]`));
      return row?.click().then(() => true, () => false);
    });
    await byTestId(driver(), 'front-invoice_editor');
    const rootTheme = () => driver().executeScript('return document.documentElement.className');
    const theme = await rootTheme();

    // Shortcuts that leave the editor as it was: the typing goes on in the field.
    // Each types another price, so the field shows what this round typed.
    for (const [keys, event, typed] of [
      ['ctrl+shift+d', 'menu:toggle_theme', ['125', '0']],
      ['ctrl+f', 'menu:focus_search', ['12', '34']],
      ['ctrl+r', 'menu:refresh', ['9', '87']],
    ]) {
      await typeAroundShortcut(await price(), typed, keys, event);
      await waitFor(`the typing around ${keys}`, async () => (await (await price()).getAttribute('value')) === typed.join(''));
      assert.equal(await (await focused()).getAttribute('aria-label'), 'Prijs per stuk regel 1', keys);
    }
    assert.notEqual(await rootTheme(), theme);

    // A new invoice asks first; "Nee" keeps the whole price, and it is saved.
    fs.writeFileSync(program.user.answersFile, JSON.stringify([false]));
    await selectField(await price());
    await busyFromFirstKey();
    await pressAtOnce(program.session.pid, [{ type: '2500' }, { keys: ['ctrl+shift+i'] }]);
    await waitFor('the question', () => JSON.parse(fs.readFileSync(program.user.answersFile, 'utf8')).length === 0);
    await waitFor('the price left', async () => (await (await price()).getAttribute('value')) === '2.500,00');
    await (await buttonNamed(driver(), 'Opslaan')).click();
    await waitFor('the saved price', async () => {
      const [line] = await call(driver(), 'get_invoice_lines', { invoiceId: invoice.id });
      return line.unit_price === 250000;
    });
  });
});
