// The line buttons of the document editors on a fresh start, as a person
// uses them: a quick double click with the pointer, a key held down, and a
// line removed by keyboard, after which the focus stays with the lines.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { By } from 'selenium-webdriver';
import {
  buttonNamed, byTestId, call, doubleClickAt, focusSettles, holdKey, inScreen, makeUser, onboard, pageAtRest, pressKeys, scrolls, startDriven,
  startOnDashboard, waitFor, withDoubleClick,
} from '../lib/harness.mjs';

const EDITORS = [
  { name: 'invoice editor', menu: 'ctrl+shift+i', front: 'front-invoice_editor', remove: (n) => `Verwijder regel ${n}` },
  { name: 'quote editor', menu: 'ctrl+shift+o', front: 'front-offerte_editor', remove: (n) => `Regel ${n} verwijderen` },
  { name: 'expense editor', menu: 'ctrl+shift+e', front: 'front-expense_editor', remove: (n) => `Regel ${n} verwijderen` },
];

describe('the line buttons on a fresh start', () => {
  let user;
  let session;
  let driver;
  let invoice;
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));

  // A new credit note starts with the lines of the sent invoice it credits.
  const CREDIT_NOTE = {
    name: 'credit-note editor',
    front: 'front-credit_note_editor',
    remove: (n) => `Verwijder regel ${n}`,
    lines: ['Folders', 'Posters'],
    async open() {
      await (await byTestId(driver, 'nav-invoices')).click();
      await waitFor('the invoice in the list', async () => {
        const [cell] = await driver.findElements(By.xpath(`//tr/td[contains(., ${JSON.stringify(invoice.invoice_number)})]`));
        return cell?.click().then(() => true, () => false);
      });
      await byTestId(driver, 'front-invoice_editor');
      await waitFor('"Creditnota maken" enabled', async () => {
        const button = await buttonNamed(driver, 'Creditnota maken');
        return (await button.isEnabled()) && button.click().then(() => true);
      });
    },
  };

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    const company = await onboard(session.driver, user);
    const customer = await call(session.driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Drukwerk Noord', trade_name: null, legal_form: null, address: null, country: 'NL',
        vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    invoice = await call(session.driver, 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
          invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: 2000, vat_total: 420,
          total: 2420, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: CREDIT_NOTE.lines.map((description) => ({ description, quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 })),
      },
    });
    await call(session.driver, 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });
    // Started again: no editor's code is loaded before its test opens it.
    await session.stop();
    session = await startDriven(user);
    driver = session.driver;
    await byTestId(driver, 'page-dashboard');
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  // Each test on a page loaded anew: no editor's code is there before it
  // opens one, and an editor a failed test left open is given up.
  beforeEach(async () => {
    answer();
    await startOnDashboard(driver);
  });

  const descriptions = async (front) =>
    Promise.all((await (await byTestId(driver, front)).findElements(By.css('[aria-label^="Omschrijving regel"]'))).map((d) => d.getAttribute('value')));
  const linesAre = (front, count) => waitFor(`${count} lines`, async () => (await descriptions(front)).length === count);

  // The pointer reaches only what is in view.
  const inView = async (element) => {
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
    return element;
  };

  // The shown element of the editor's screen.
  const inFront = (editor, locator) => inScreen(driver, editor.front, locator);

  // Opens the editor on a new document for `use`, and leaves it after, giving
  // up what was typed. A test that fails leaves it to the next one's start.
  async function inEditor(editor, use) {
    answer();
    if (editor.open) await editor.open();
    else await pressKeys(session.pid, editor.menu);
    await linesAre(editor.front, editor.lines?.length ?? 1);
    const result = await use();
    answer(true);
    await (await buttonNamed(driver, 'Terug')).click();
    await waitFor(`${editor.front} to close`, async () => (await driver.findElements(By.css(`[data-testid="${editor.front}"]`))).length === 0);
    return result;
  }

  for (const editor of EDITORS) {
    test(`${editor.name}: a double click on "Regel toevoegen" adds one line, one on line 1's remove button removes only line 1`, async () => {
      // Each try on a new document, which the editor gives up after it.
      await withDoubleClick(editor.name, () =>
        inEditor(editor, async () => {
          // Both presses are handled once the page has had them: a second new line would be there now.
          if (!(await doubleClickAt(driver, session.pid, await inView(await buttonNamed(driver, 'Regel toevoegen'))))) return false;
          // Read once what the presses set off is drawn.
          await pageAtRest(driver);
          assert.equal((await descriptions(editor.front)).length, 2);
          await (await buttonNamed(driver, 'Regel toevoegen')).click();
          await linesAre(editor.front, 3);
          const fields = await (await byTestId(driver, editor.front)).findElements(By.css('[aria-label^="Omschrijving regel"]'));
          for (const [i, text] of ['een', 'twee', 'drie'].entries()) await fields[i].sendKeys(text);

          const remove = await inView(await inFront(editor, By.css(`[aria-label="${editor.remove(1)}"]`)));
          if (!(await doubleClickAt(driver, session.pid, remove))) return false;
          await pageAtRest(driver);
          assert.deepEqual(await descriptions(editor.front), ['twee', 'drie']);
          return true;
        }),
      );
    });
  }

  // Two lines, described as given: typed into a new document's, the credit note's own.
  async function twoLines(editor, texts) {
    if (editor.lines) return editor.lines;
    await (await inView(await buttonNamed(driver, 'Regel toevoegen'))).click();
    await linesAre(editor.front, 2);
    const fields = await (await byTestId(driver, editor.front)).findElements(By.css('[aria-label^="Omschrijving regel"]'));
    for (const [i, text] of texts.entries()) await fields[i].sendKeys(text);
    return texts;
  }

  for (const editor of [...EDITORS, CREDIT_NOTE]) {
    test(`${editor.name}: Return on a remove button of two lines puts the focus into the line left, and scrolls nothing`, async () => {
      await inEditor(editor, async () => {
        // Line 1 goes: the focus is in the line that took its place; then, of two again, the last line goes: in the line before.
        const [, second] = await twoLines(editor, ['een', 'twee']);
        for (const n of [1, 2]) {
          if (n === 2) {
            await (await inView(await buttonNamed(driver, 'Regel toevoegen'))).click();
            await linesAre(editor.front, 2);
          }
          const remove = await inView(await inFront(editor, By.css(`[aria-label="${editor.remove(n)}"]`)));
          await driver.executeScript('arguments[0].focus()', remove);
          const before = await scrolls(driver);
          await pressKeys(session.pid, 'Return');
          await linesAre(editor.front, 1);
          await focusSettles(driver, editor.front, `the focus in the line of ${second}`, (f) => f.outlined && f.line === second);
          // Read once the page is at rest: a scroll a frame later counts too.
          await pageAtRest(driver);
          assert.deepEqual(await scrolls(driver), before);
        }
      });
    });
  }

  test('a held key types on in a line\'s description, and presses "Regel toevoegen" once', async () => {
    const [editor] = EDITORS;
    await inEditor(editor, async () => {
      const description = await inFront(editor, By.css('[aria-label="Omschrijving regel 1"]'));
      await driver.executeScript('arguments[0].focus()', description);
      await holdKey(session.pid, 'x', 1500);
      await waitFor('the held key typed again and again', async () => /^xxx+$/.test(await description.getAttribute('value')));

      await driver.executeScript('arguments[0].focus()', await buttonNamed(driver, 'Regel toevoegen'));
      await holdKey(session.pid, 'Return', 1500);
      await linesAre(editor.front, 2);
      // A line more for each repeat would be there by now: a press of its own comes after them.
      await pressKeys(session.pid, 'Return');
      await linesAre(editor.front, 3);
    });
  });
});
