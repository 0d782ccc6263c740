// Where the keyboard focus goes when the focused element goes while its
// screen stays in front, with real key presses through the window: always to
// a control of that screen (never the page's body, never a covered screen),
// where the next key acts.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, onboardedProgram, pressKeys, typeKeys, waitFor } from '../lib/harness.mjs';
import { choose, field } from '../lib/settings.mjs';

describe('the focus stays in the screen shown', () => {
  const program = onboardedProgram();
  let invoice;

  const driver = () => program.session.driver;
  const keys = (...k) => pressKeys(program.session.pid, ...k);
  const answer = (...answers) => fs.writeFileSync(program.user.answersFile, JSON.stringify(answers));
  const answered = () => waitFor('the question answered', () => JSON.parse(fs.readFileSync(program.user.answersFile, 'utf8')).length === 0);

  // The focused element as seen from the shown screen with this test id: a
  // control inside it (not the screen's own frame) showing its outline, or
  // where else it is.
  const focusIn = (screen) =>
    driver().executeScript(
      `const focused = document.activeElement;
       const shown = [...document.querySelectorAll('[data-testid="' + arguments[0] + '"]')].find((s) => !s.closest('[hidden]'));
       const firstField = shown && [...shown.querySelectorAll('input, select, textarea')].find((f) => !f.disabled);
       return {
         body: focused === document.body,
         inside: !!shown && shown !== focused && shown.contains(focused),
         covered: focused.closest('[hidden]') !== null,
         outlined: focused.matches(':focus-visible'),
         name: focused.getAttribute('aria-label') ?? focused.id ?? '',
         firstField: focused === firstField,
         row: focused.closest('tr')?.textContent ?? null,
         value: focused.value ?? null,
       };`,
      screen,
    );
  // Fails with where the focus was last seen.
  const focusSettlesIn = async (screen, what, ok) => {
    let seen;
    try {
      return await waitFor(what, async () => {
        seen = await focusIn(screen);
        return seen.inside && !seen.covered && ok(seen) && seen;
      });
    } catch (e) {
      throw new Error(`${e.message}; the focus: ${JSON.stringify(seen)}`);
    }
  };
  const relation = (company, name) =>
    call(driver(), 'create_business', {
      business: {
        id: '', company_id: company.id, name, trade_name: null, legal_form: null, address: null, country: 'NL',
        vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: true, notes: null, is_active: true, created_at: '',
      },
    });

  before(async () => {
    const company = await call(driver(), 'get_company');
    const customer = await relation(company, 'Drukwerk Noord');
    await relation(company, 'Bakker Zuid');
    await relation(company, 'Atelier West');
    invoice = await call(driver(), 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
          invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: 10000, vat_total: 2100,
          total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: 'Folders', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
      },
    });
  });

  const leaveEditor = async (...answers) => {
    answer(...answers);
    await (await buttonNamed(driver(), 'Terug')).click();
    await byTestId(driver(), 'nav-dashboard');
  };

  test('"Nee" to the question of a menu "new" gives the focus back to the price just typed, which is kept', async () => {
    await (await byTestId(driver(), 'nav-invoices')).click();
    await waitFor('the invoice in the list', async () => {
      const [cell] = await driver().findElements(By.xpath(`//tr/td[contains(., ${JSON.stringify(invoice.invoice_number)})]`));
      return cell?.click().then(() => true, () => false);
    });
    const price = await waitFor('the price', async () => (await driver().findElements(By.css('[aria-label="Prijs per stuk regel 1"]')))[0]);
    await price.click();
    await driver().executeScript('arguments[0].select()', price);
    answer(false);
    typeKeys(program.session.pid, '2500');
    keys('ctrl+shift+i');
    await answered();
    const back = await focusSettlesIn('front-invoice_editor', 'the focus back in the price', (f) => f.outlined && f.name === 'Prijs per stuk regel 1');
    assert.equal(back.value, '2.500,00');
    keys('Tab');
    await focusSettlesIn('front-invoice_editor', 'Tab to the next field of the line', (f) => f.name !== 'Prijs per stuk regel 1');
    await leaveEditor(true);
  });

  // The relation editor opened again for a new relation keeps the form it shows.
  for (const [shortcut, screen, lastField, anew] of [
    ['ctrl+shift+i', 'front-invoice_editor', 'textarea', true],
    ['ctrl+shift+o', 'front-offerte_editor', 'textarea', true],
    ['ctrl+shift+e', 'front-expense_editor', 'textarea', true],
    ['ctrl+shift+b', 'front-business_editor', 'input[type="email"]', false],
  ]) {
    test(`${shortcut} over its own unchanged editor puts the focus in the editor's ${anew ? 'first field' : 'field left'}`, async () => {
      keys(shortcut);
      await byTestId(driver(), screen);
      // A field far from the first.
      const last = await waitFor('a field further down', async () => (await (await byTestId(driver(), screen)).findElements(By.css(lastField))).at(-1));
      await driver().executeScript('arguments[0].focus()', last);
      const left = (await focusIn(screen)).name;
      keys(shortcut);
      const f = await focusSettlesIn(screen, 'the focus in the editor', (f) => f.outlined && (anew ? f.firstField : f.name === left));
      assert.equal(f.body, false);
      keys('Tab');
      // From the body, Tab would start again at the top, on "Terug".
      await focusSettlesIn(screen, 'Tab to the next control', (f) => f.name !== 'Terug');
      await leaveEditor();
    });
  }

  test('Enter on "Opslaan" leaves the focus in the editor, on the control after it', async () => {
    keys('ctrl+shift+i');
    await choose(driver(), 'Klant *', 'Bakker Zuid');
    await (await driver().findElement(By.css('[aria-label="Omschrijving regel 1"]'))).sendKeys('Visitekaartjes');
    await (await driver().findElement(By.css('[aria-label="Prijs per stuk regel 1"]'))).sendKeys('80');
    keys('Tab');
    const save = await buttonNamed(driver(), 'Opslaan');
    await waitFor('"Opslaan" enabled', () => save.isEnabled());
    await driver().executeScript('arguments[0].focus()', save);
    keys('Return');
    const editor = await byTestId(driver(), 'front-invoice_editor');
    await waitFor('the invoice saved', async () => (await editor.findElement(By.css('h1')).getText()).startsWith('Factuur '));
    await focusSettlesIn('front-invoice_editor', 'the focus on the customer', (f) => f.outlined && f.name === 'invoice-customer');
    const date = await (await field(driver(), 'Factuurdatum *')).getAttribute('id');
    keys('Tab');
    await focusSettlesIn('front-invoice_editor', 'Tab to the invoice date', (f) => f.name === date);
    await leaveEditor();
  });

  test('a page key pressed on the sidebar puts the focus in the page shown, where typing searches', async () => {
    const dashboard = await byTestId(driver(), 'nav-dashboard');
    await driver().executeScript('arguments[0].focus()', dashboard);
    keys('ctrl+2');
    await focusSettlesIn('page-businesses', 'the focus in the relations page', (f) => f.outlined && f.name === 'Zoeken');
    typeKeys(program.session.pid, 'Bak');
    await waitFor('the search typed', async () => (await focusIn('page-businesses')).value === 'Bak');
  });

  test('a row deleted with "yes" leaves the focus in the list, on the row after it', async () => {
    keys('ctrl+1');
    keys('ctrl+2');
    const edit = await waitFor('the row of Atelier West', async () => {
      const [row] = await driver().findElements(By.xpath('//tr[td[contains(., "Atelier West")]]'));
      return row?.findElement(By.css('button[aria-label="Bewerken"]'));
    });
    await driver().executeScript('arguments[0].focus()', edit);
    keys('Tab');
    await focusSettlesIn('page-businesses', 'the focus on "Verwijderen"', (f) => f.name === 'Verwijderen');
    answer(true);
    keys('Return');
    await answered();
    const f = await focusSettlesIn('page-businesses', 'the focus on the next row', (f) => f.outlined && f.row !== null && !f.row.includes('Atelier West'));
    keys('Return');
    const name = f.row.includes('Bakker Zuid') ? 'Bakker Zuid' : 'Drukwerk Noord';
    await waitFor('the next row opened', () =>
      driver().executeScript(
        `const front = [...document.querySelectorAll('[data-testid^="front-business"]')].find((s) => !s.closest('[hidden]'));
         return !!front && (front.innerText.includes(arguments[0]) || [...front.querySelectorAll('input')].some((i) => i.value === arguments[0]));`,
        name,
      ),
    );
  });
});
