// The lists by keyboard alone, as real key presses through the window: Tab
// reaches a row that opens its record, the row shows the focus outline, Enter
// or Space opens it, and a key on a button inside the row does only that
// button's action. The contact's "Geslacht" radios, moved with the arrow
// keys, and a date field reached with Tab, show the outline too.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, inScreen, menuKeyHandled, onboardedProgram, pageAtRest, pressKeys, saveScreenshot, startOnDashboard, waitFor } from '../lib/harness.mjs';

// The style sheet's outline of a control focused from the keyboard.
const OUTLINE = 'solid 2px';

describe('list rows from the keyboard', () => {
  const program = onboardedProgram();
  const driver = () => program.session.driver;
  const keys = (...pressed) => pressKeys(program.session.pid, ...pressed);
  const answer = (...answers) => fs.writeFileSync(program.user.answersFile, JSON.stringify(answers));
  const answered = () =>
    waitFor('the question answered', () => JSON.parse(fs.readFileSync(program.user.answersFile, 'utf8')).length === 0);
  let quote;

  before(async () => {
    const company = await call(driver(), 'get_company');
    const customer = await call(driver(), 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Bakkerij Zoet', trade_name: null, legal_form: null, address: null,
        country: 'NL', vat_number: null, kvk_number: '87654321', website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    const invoice = await call(driver(), 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
          invoice_date: '2026-03-01', due_date: '2099-12-31', status: 'draft', subtotal: 10000, vat_total: 2100,
          total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: 'Taarten', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
      },
    });
    await call(driver(), 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });
    await call(driver(), 'create_credit_note_with_lines', {
      request: {
        original_invoice_id: invoice.id, credit_note_date: '2026-03-05', notes: null,
        lines: [{ description: 'Taarten', quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
      },
    });
    quote = await call(driver(), 'create_offerte_with_lines', {
      request: {
        offerte: {
          company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: '2026-03-01',
          valid_until: '2099-12-31', subject: 'Bruidstaart', intro_text: null, outro_text: null, notes: null,
        },
        lines: [{ description: 'Bruidstaart', quantity: 1, unit_price: 50000, vat_rate: 21, total: 50000 }],
      },
    });
    await call(driver(), 'create_expense_with_lines', {
      request: {
        expense: {
          id: '', company_id: company.id, business_id: null, date: '2026-02-10', description: 'Bloem', amount: 5000,
          vat_amount: 450, category: 'Kantoorbenodigdheden', payment_method: 'card', receipt_path: null, notes: null, paid_at: null, created_at: '',
        },
        lines: [{ id: '', expense_id: '', description: 'Bloem', quantity: 1, unit_price: 5000, vat_rate: 9, total: 5000 }],
      },
    });
  });

  // What has the keyboard focus, with the outline drawn around it.
  const focused = () =>
    driver().executeScript(`const f = document.activeElement;
      const style = getComputedStyle(f);
      return {
        tag: f.tagName.toLowerCase(),
        type: f.getAttribute('type'),
        id: f.id,
        text: (f.closest('label') ?? f).textContent.trim(),
        label: f.getAttribute('aria-label'),
        role: f.getAttribute('role'),
        checked: f.checked ?? null,
        outline: style.outlineStyle + ' ' + style.outlineWidth,
      };`);

  // Presses the key (Tab, or Shift+Tab back) until the focus is on what `is`
  // picks; each press waits for the focus to move.
  async function tabTo(what, is, key = 'Tab') {
    for (let presses = 0; presses < 40; presses++) {
      const now = await focused();
      if (is(now)) return now;
      await driver().executeScript('window.__focusedBefore = document.activeElement');
      await keys(key);
      await waitFor(`the focus moved by ${key}`, () => driver().executeScript('return document.activeElement !== window.__focusedBefore'));
    }
    throw new Error(`${what}: not reached with ${key}`);
  }
  const rowOf = (text) => (f) => f.tag === 'tr' && f.text.includes(text);
  const buttonLabelled = (label) => (f) => f.tag === 'button' && f.label === label;

  // A test that starts anew: on the Dashboard, with no answer left over from
  // one that failed, whatever screen that left in front.
  async function onTheDashboard() {
    answer();
    await startOnDashboard(driver());
  }

  // The page by its menu shortcut, its list loaded, and the keyboard in its
  // search field. Each key is read once the page has handled it: the page may
  // be shown already, and its first field holds the focus after a page key.
  async function openPage(shortcut, page, shows) {
    await menuKeyHandled(driver(), program.session.pid, shortcut);
    await waitFor(JSON.stringify(shows), async () => (await (await byTestId(driver(), page)).getText()).includes(shows));
    await menuKeyHandled(driver(), program.session.pid, 'ctrl+f');
    await waitFor('the search field focused', async () => (await focused()).tag === 'input');
  }

  const frontShown = async (front) => (await driver().findElements(By.css(`[data-testid="${front}"]`))).length > 0;

  async function back(front) {
    await (await buttonNamed(driver(), 'Terug')).click();
    await waitFor(`${front} closed`, async () => !(await frontShown(front)));
  }

  // From the page's search field, Tab to the row that shows `text`, which
  // shows the outline, and open it with `key`: answers the screen it opens.
  async function openRow([shortcut, page], text, key, front) {
    await openPage(shortcut, page, text);
    const row = await tabTo(`the row of ${text}`, rowOf(text));
    assert.equal(row.outline, OUTLINE, `the outline of the row of ${text}`);
    await saveScreenshot(driver(), `rows-${page}-row-focused`);
    await keys(key);
    return byTestId(driver(), front);
  }

  // Enter on a row's button whose question is answered "no": the question is all it does.
  async function onlyAsks(label, front, key = 'Tab') {
    await tabTo(`"${label}"`, buttonLabelled(label), key);
    answer(false);
    await keys('Return');
    await answered();
    // All the key set off is done: a row opened by it would be in front by now.
    await pageAtRest(driver());
    assert.equal(await frontShown(front), false, `"${label}" leaves the row closed`);
  }

  const QUOTES = ['ctrl+3', 'page-offertes'];
  const INVOICES = ['ctrl+4', 'page-invoices'];
  const EXPENSES = ['ctrl+5', 'page-expenses'];

  test('a relation: its row, reached with Tab, opens its detail on Enter; there "Contact Toevoegen" opens the contact editor', async () => {
    await onTheDashboard();
    await openRow(['ctrl+2', 'page-businesses'], 'Bakkerij Zoet', 'Return', 'front-business_detail');
    // Tabbed to once the detail is drawn.
    await buttonNamed(driver(), 'Contact Toevoegen');
    await tabTo('"Contact Toevoegen"', (f) => f.tag === 'button' && f.text === 'Contact Toevoegen');
    await keys('Return');
    await byTestId(driver(), 'front-contact_editor');
  });

  test('a "Geslacht" radio moved to with the arrow keys shows the outline', async () => {
    // In the contact editor the test before opened, once it is drawn.
    await inScreen(driver(), 'front-contact_editor', By.xpath('.//label[normalize-space(.)="Geen voorkeur"]'));
    await tabTo('the radio "Geen voorkeur"', (f) => f.tag === 'input' && f.text === 'Geen voorkeur');
    for (const [key, choice] of [['Right', 'Man'], ['Right', 'Vrouw'], ['Left', 'Man']]) {
      await keys(key);
      const now = await waitFor(`"${choice}" focused`, async () => {
        const f = await focused();
        return f.text === choice && f;
      });
      assert.equal(now.checked, true, choice);
      assert.equal(now.outline, OUTLINE, choice);
    }
    await saveScreenshot(driver(), 'rows-gender-radio');
    answer(true);
    await back('front-contact_editor');
    await back('front-business_detail');
  });

  test("a relation's contact: Enter on its row opens the contact's detail", async () => {
    const [relation] = await call(driver(), 'get_businesses');
    await call(driver(), 'create_business_contact', {
      contact: {
        id: '', business_id: relation.id, gender: null, first_name: 'Anna', middle_name: null, last_name: 'Bakker', role: null,
        email: null, phone: null, is_primary: true, receives_invoices: false, notes: null, created_at: null,
      },
    });
    await onTheDashboard();
    await openRow(['ctrl+2', 'page-businesses'], 'Bakkerij Zoet', 'Return', 'front-business_detail');
    // The contacts are read after the relation: tabbed to once shown.
    await inScreen(driver(), 'front-business_detail', By.xpath('.//li[contains(., "Anna Bakker")]'));
    const row = await tabTo('the row of Anna Bakker', (f) => f.tag === 'li' && f.text.includes('Anna Bakker'));
    assert.equal(row.outline, OUTLINE);
    await saveScreenshot(driver(), 'rows-contact-row-focused');
    await keys('Return');
    await byTestId(driver(), 'front-contact_detail');
    await back('front-contact_detail');
    await back('front-business_detail');
  });

  test('a quote: Enter on its row reopens it; Enter on "Archiveren" only asks, and on "Dupliceren" only copies', async () => {
    await onTheDashboard();
    await openRow(QUOTES, quote.offerte_number, 'Return', 'front-offerte_editor');
    // Found anew each time: "Laden..." gives way to the form.
    const editorShows = (text) => async () => (await (await byTestId(driver(), 'front-offerte_editor')).getText()).includes(text);
    await waitFor('the quote in the editor', editorShows(quote.offerte_number));
    await back('front-offerte_editor');

    await openPage(...QUOTES, quote.offerte_number);
    await onlyAsks('Archiveren', 'front-offerte_editor');
    await tabTo('"Dupliceren"', buttonLabelled('Dupliceren'), 'shift+Tab');
    await keys('Return');
    await byTestId(driver(), 'front-offerte_editor');
    const quotes = await waitFor('the copy', async () => {
      const all = await call(driver(), 'get_offertes');
      return all.length > 1 && all;
    });
    assert.equal(quotes.length, 2);
    const copy = quotes.find((o) => o.id !== quote.id);
    await waitFor('the copy in the editor', editorShows(copy.offerte_number));
    await back('front-offerte_editor');
  });

  test('an invoice and a credit note: Enter opens each from its row; Enter on "Markeer als betaald" only asks', async () => {
    await onTheDashboard();
    const [invoice] = await call(driver(), 'get_invoices');
    const [note] = await call(driver(), 'get_credit_notes');
    await openRow(INVOICES, invoice.invoice_number, 'Return', 'front-invoice_editor');
    await back('front-invoice_editor');

    await openPage(...INVOICES, invoice.invoice_number);
    await onlyAsks('Markeer als betaald', 'front-invoice_editor');
    await tabTo('the tab "Creditnota\'s"', (f) => f.role === 'tab' && f.text.startsWith("Creditnota's"), 'shift+Tab');
    await keys('Return');
    await waitFor('the credit notes', async () => (await (await byTestId(driver(), 'page-invoices')).getText()).includes(note.credit_note_number));
    await tabTo('the credit-note row', rowOf(note.credit_note_number));
    await keys('Return');
    await byTestId(driver(), 'front-credit_note_editor');
    await back('front-credit_note_editor');
  });

  test('an expense: Space on its row opens its editor, whose date field shows the outline; Enter on its "Verwijderen" only asks', async () => {
    await onTheDashboard();
    await openRow(EXPENSES, 'Bloem', 'space', 'front-expense_editor');
    const dateId = await (await inScreen(driver(), 'front-expense_editor', By.xpath('.//*[@id=//label[normalize-space(.)="Datum *"]/@for]'))).getAttribute('id');
    const date = await tabTo('the date field', (f) => f.tag === 'input' && f.id === dateId);
    assert.equal(date.outline, OUTLINE, 'the outline of the date field');
    await back('front-expense_editor');

    await openPage(...EXPENSES, 'Bloem');
    await onlyAsks('Bloem verwijderen', 'front-expense_editor');
    assert.equal((await call(driver(), 'get_expenses')).length, 1);
  });
});
