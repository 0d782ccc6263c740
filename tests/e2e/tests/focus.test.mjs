// Where the keyboard focus goes when the focused element goes while its
// screen stays in front, with real key presses and clicks through the window:
// always to a control of that screen (never the page's body, never a covered
// screen), where the next key acts, and never with a scroll of the page.
import { before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import {
  buttonNamed, byTestId, call, clickAt, focusOf, focusSettles, inScreen, menuEventsHad, menuKeyHandled, onboardedProgram, pageAtRest, pressKeys,
  pressKeysBeforeThePage, scrolls, startDriven, startOnDashboard, typeKeys, waitFor,
} from '../lib/harness.mjs';
import { choose, field } from '../lib/settings.mjs';

const createRelation = (driver, company, name) =>
  call(driver, 'create_business', {
    business: {
      id: '', company_id: company.id, name, trade_name: null, legal_form: null, address: null, country: 'NL',
      vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
      is_customer: true, is_supplier: true, notes: null, is_active: true, created_at: '',
    },
  });

const lines = (count) =>
  Array.from({ length: count }, (_, i) => ({ description: `Folders ${i + 1}`, quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }));

const createDraftInvoice = (driver, company, customer, count) =>
  call(driver, 'create_invoice_with_lines', {
    request: {
      invoice: {
        id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
        invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: count * 1000, vat_total: count * 210,
        total: count * 1210, paid_at: null, sent_at: null, notes: null, created_at: '',
      },
      lines: lines(count),
    },
  });

const createExpense = (driver, company, date, description) =>
  call(driver, 'create_expense_with_lines', {
    request: {
      expense: {
        id: '', company_id: company.id, business_id: null, date, description, amount: 1210, vat_amount: 210,
        category: 'office', payment_method: 'card', receipt_path: null, notes: null, paid_at: null, created_at: '',
      },
      lines: [{ id: '', expense_id: '', description, quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
    },
  });

// The row holding this text in the list of the shown screen.
const listRow = (driver, screen, text) => inScreen(driver, screen, By.xpath(`.//tr[td[contains(., ${JSON.stringify(text)})]]`));

// Gives the focus to what `find` answers, as a script does; found again
// should the list draw it anew meanwhile.
const focusOnto = (driver, what, find, options = {}) =>
  waitFor(`${what} focused`, async () =>
    driver.executeScript('arguments[0].focus(arguments[1]); return document.activeElement === arguments[0];', await find(), options),
  );

describe('the focus stays in the screen shown', () => {
  const program = onboardedProgram();
  let company;
  let customer;
  let invoice;

  const driver = () => program.session.driver;
  const keys = (...k) => pressKeys(program.session.pid, ...k);
  const answer = (...answers) => fs.writeFileSync(program.user.answersFile, JSON.stringify(answers));
  const answered = () => waitFor('the question answered', () => JSON.parse(fs.readFileSync(program.user.answersFile, 'utf8')).length === 0);

  const focusIn = (screen) => focusOf(driver(), screen);
  const focusSettlesIn = (screen, what, ok) => focusSettles(driver(), screen, what, ok);
  const relation = (company, name) => createRelation(driver(), company, name);
  const draftInvoice = (count) => createDraftInvoice(driver(), company, customer, count);
  // The front screen shown after a press on the list row holding this text; the list is read afresh.
  const openRow = async (page, text, screen) => {
    await (await byTestId(driver(), 'nav-dashboard')).click();
    await (await byTestId(driver(), `nav-${page}`)).click();
    await waitFor(`the row of ${text}`, async () => {
      const [cell] = await driver().findElements(By.xpath(`//tr/td[contains(., ${JSON.stringify(text)})]`));
      return cell?.click().then(() => true, () => false);
    });
    return byTestId(driver(), screen);
  };
  const inFront = (screen, locator) => inScreen(driver(), screen, locator);
  const focusRow = (screen, text) => focusOnto(driver(), `the row of ${text}`, () => listRow(driver(), screen, text));
  const enabledButton = (label) =>
    waitFor(`"${label}" enabled`, async () => {
      const button = await buttonNamed(driver(), label);
      return (await button.isEnabled()) && button;
    });

  before(async () => {
    company = await call(driver(), 'get_company');
    customer = await relation(company, 'Drukwerk Noord');
    await relation(company, 'Bakker Zuid');
    await relation(company, 'Atelier West');
    invoice = await draftInvoice(1);
  });

  // Each test from the Dashboard: an editor a failed test left open is given up.
  beforeEach(async () => {
    answer();
    await startOnDashboard(driver());
  });

  const leaveEditor = async (...answers) => {
    answer(...answers);
    await (await buttonNamed(driver(), 'Terug')).click();
    await byTestId(driver(), 'nav-dashboard');
  };

  test('"Nee" to the question of a menu "new" gives the focus back to the price just typed, which is kept', async () => {
    await openRow('invoices', invoice.invoice_number, 'front-invoice_editor');
    const price = await inFront('front-invoice_editor', By.css('[aria-label="Prijs per stuk regel 1"]'));
    await price.click();
    await driver().executeScript('arguments[0].select()', price);
    answer(false);
    await typeKeys(program.session.pid, '2500');
    await keys('ctrl+shift+i');
    await answered();
    // Left, the price shows as entered; it shows so in the field only once the focus is back in it.
    const back = await focusSettlesIn('front-invoice_editor', 'the focus back in the price', (f) => f.outlined && f.name === 'Prijs per stuk regel 1' && f.value !== '2500');
    assert.equal(back.value, '2.500,00');
    await keys('Tab');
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
      await keys(shortcut);
      // A field far from the first.
      const last = () => waitFor('a field further down', async () => (await (await byTestId(driver(), screen)).findElements(By.css(lastField))).at(-1));
      await focusOnto(driver(), 'a field further down', last);
      const left = (await focusIn(screen)).name;
      // The focus may well stay where it is: read once the page has handled the key.
      await menuKeyHandled(driver(), program.session.pid, shortcut);
      const f = await focusSettlesIn(screen, 'the focus in the editor', (f) => f.outlined && (anew ? f.firstField : f.name === left));
      assert.equal(f.body, false);
      await driver().executeScript('window.__focusedBefore = document.activeElement');
      await keys('Tab');
      await waitFor('the focus moved by Tab', () => driver().executeScript('return document.activeElement !== window.__focusedBefore'));
      // From the body, Tab would start again at the top, on "Terug".
      await focusSettlesIn(screen, 'Tab to the next control', (f) => f.name !== 'Terug');
      await leaveEditor();
    });
  }

  test('Return on "Opslaan" keeps the focus at it, on the screen\'s own box while it is disabled, and Tab goes on from it', async () => {
    await keys('ctrl+shift+i');
    await choose(driver(), 'Klant *', 'Bakker Zuid');
    await (await inFront('front-invoice_editor', By.css('[aria-label="Omschrijving regel 1"]'))).sendKeys('Visitekaartjes');
    await (await inFront('front-invoice_editor', By.css('[aria-label="Prijs per stuk regel 1"]'))).sendKeys('80');
    await keys('Tab');
    await focusOnto(driver(), '"Opslaan"', () => enabledButton('Opslaan'));
    await keys('Return');
    await waitFor('the invoice saved', async () => (await (await inFront('front-invoice_editor', By.css('h1'))).getText()).startsWith('Factuur '));
    // Nothing is left to save: "Opslaan" stays disabled, its place held by the screen's box.
    let held;
    await waitFor('the focus on the screen\'s box', async () => {
      held = await focusIn('front-invoice_editor');
      return !held.body && !held.inside && !held.covered;
    }).catch((e) => {
      throw new Error(`${e.message}; the focus: ${JSON.stringify(held)}`);
    });
    await keys('Tab');
    await focusSettlesIn('front-invoice_editor', 'Tab to the customer, after "Opslaan"', (f) => f.outlined && f.name === 'invoice-customer');
    const date = await (await field(driver(), 'Factuurdatum *')).getAttribute('id');
    await keys('Tab');
    await focusSettlesIn('front-invoice_editor', 'Tab to the invoice date', (f) => f.name === date);
    await leaveEditor();
  });

  test('a page key pressed on the sidebar puts the focus in the page shown, where typing searches', async () => {
    const dashboard = await byTestId(driver(), 'nav-dashboard');
    await driver().executeScript('arguments[0].focus()', dashboard);
    await keys('ctrl+2');
    await focusSettlesIn('page-businesses', 'the focus in the relations page', (f) => f.outlined && f.name === 'Zoeken');
    await typeKeys(program.session.pid, 'Bak');
    await waitFor('the search typed', async () => (await focusIn('page-businesses')).value === 'Bak');
  });

  test('a row deleted with "yes" leaves the focus in the list, on the row after it', async () => {
    await keys('ctrl+2');
    await focusOnto(driver(), '"Bewerken" of Atelier West', () =>
      inFront('page-businesses', By.xpath('.//tr[td[contains(., "Atelier West")]]//button[@aria-label="Bewerken"]')),
    );
    await keys('Tab');
    await focusSettlesIn('page-businesses', 'the focus on "Verwijderen"', (f) => f.name === 'Verwijderen');
    answer(true);
    await keys('Return');
    await answered();
    const f = await focusSettlesIn('page-businesses', 'the focus on the next row', (f) => f.outlined && f.row !== null && !f.row.includes('Atelier West'));
    await keys('Return');
    const name = f.row.includes('Bakker Zuid') ? 'Bakker Zuid' : 'Drukwerk Noord';
    await waitFor('the next row opened', () =>
      driver().executeScript(
        `const front = [...document.querySelectorAll('[data-testid^="front-business"]')].find((s) => !s.closest('[hidden]'));
         return !!front && (front.innerText.includes(arguments[0]) || [...front.querySelectorAll('input')].some((i) => i.value === arguments[0]));`,
        name,
      ),
    );
  });

  test('a relation saved from its row\'s "Bewerken" puts the focus on its row in the list drawn anew', async () => {
    await keys('ctrl+2');
    await focusOnto(driver(), '"Bewerken" of Drukwerk Noord', () =>
      inFront('page-businesses', By.xpath('.//tr[td[contains(., "Drukwerk Noord")]]//button[@aria-label="Bewerken"]')),
    );
    await keys('Return');
    await focusOnto(driver(), '"Plaats"', () => field(driver(), 'Plaats'));
    await typeKeys(program.session.pid, 'Groningen');
    await focusOnto(driver(), '"Opslaan"', () => enabledButton('Opslaan'));
    await keys('Return');
    await focusSettlesIn('page-businesses', 'the focus on the row of Drukwerk Noord', (f) => f.outlined && f.tag === 'tr' && f.row.includes('Drukwerk Noord'));
  });

  test("a status change that closes the quote editor puts the focus on the quote's row", async () => {
    for (const subject of ['Huisstijl', 'Jaarverslag'])
      await call(driver(), 'create_offerte_with_lines', {
        request: {
          offerte: {
            company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: '2026-03-01',
            valid_until: '2099-12-31', subject, intro_text: null, outro_text: null, notes: null,
          },
          lines: [{ description: 'Ontwerp', quantity: 1, unit_price: 50000, vat_rate: 21, total: 50000 }],
        },
      });
    await keys('ctrl+3');
    await focusRow('page-offertes', 'Jaarverslag');
    await keys('Return');
    await byTestId(driver(), 'front-offerte_editor');
    await focusOnto(driver(), '"Markeer als verzonden"', () => enabledButton('Markeer als verzonden'));
    answer(true);
    await keys('Return');
    await answered();
    await focusSettlesIn('page-offertes', "the focus on the quote's row", (f) => f.outlined && f.tag === 'tr' && f.row.includes('Jaarverslag'));
    const sent = (await call(driver(), 'get_offertes')).find((o) => o.subject === 'Jaarverslag');
    assert.equal(sent.status, 'verstuurd');
  });

  test('an expense deleted by keyboard leaves the focus on the row now at its place, or the row before it when it was the last', async () => {
    for (const [day, description] of [['10', 'Papier'], ['11', 'Inkt'], ['12', 'Nietjes']]) await createExpense(driver(), company, `2026-02-${day}`, description);
    await keys('ctrl+5');
    // Newest first: Nietjes, Inkt, Papier.
    for (const [gone, next] of [['Inkt', 'Papier'], ['Papier', 'Nietjes']]) {
      await focusRow('page-expenses', gone);
      await keys('Tab');
      await focusSettlesIn('page-expenses', `the focus on "${gone} verwijderen"`, (f) => f.outlined && f.name === `${gone} verwijderen`);
      const before = await scrolls(driver());
      answer(true);
      await keys('Return');
      await answered();
      await focusSettlesIn('page-expenses', `the focus on the row of ${next}`, (f) => f.outlined && f.tag === 'tr' && f.row.includes(next));
      // The list read again after the delete, and drawn.
      await pageAtRest(driver());
      assert.deepEqual(await scrolls(driver()), before);
    }
  });

  test('Return on "PDF" gives the focus back to "PDF" once it is written: a second Return writes another, and starts nothing else', async () => {
    await openRow('invoices', invoice.invoice_number, 'front-invoice_editor');
    await focusOnto(driver(), '"PDF"', () => buttonNamed(driver(), 'PDF'));
    for (const n of [1, 2]) {
      const pdf = path.join(program.user.home, `Factuur-${n}.pdf`);
      answer(pdf);
      await keys('Return');
      await waitFor(`PDF ${n} written`, () => fs.existsSync(pdf));
      // Read once the page has had the export's answer: before, "PDF" may still hold the focus it had.
      await pageAtRest(driver());
      await focusSettlesIn('front-invoice_editor', 'the focus back on "PDF"', (f) => f.outlined && f.name === 'PDF');
    }
    assert.equal((await call(driver(), 'get_invoices')).find((i) => i.id === invoice.id).status, 'draft');
    await leaveEditor();
  });

  for (const [shortcut, screen, removeFirst] of [
    ['ctrl+shift+i', 'front-invoice_editor', 'Verwijder regel 1'],
    ['ctrl+shift+o', 'front-offerte_editor', 'Regel 1 verwijderen'],
    ['ctrl+shift+e', 'front-expense_editor', 'Regel 1 verwijderen'],
  ]) {
    test(`a click on "${removeFirst}" of two lines in the ${screen} leaves the focus in the line left without the keyboard's outline, and a key then shows it`, async () => {
      await keys(shortcut);
      await (await buttonNamed(driver(), 'Regel toevoegen')).click();
      const descriptions = await waitFor('two lines', async () => {
        const found = await (await byTestId(driver(), screen)).findElements(By.css('[aria-label^="Omschrijving regel"]'));
        return found.length === 2 && found;
      });
      // Line 1 typed into last: the focus is in the line that goes, not already in the one left, when the click comes.
      for (const [i, text] of [[1, 'twee'], [0, 'een']]) await descriptions[i].sendKeys(text);
      await focusSettlesIn(screen, 'the focus in line 1', (f) => f.line === 'een');
      // The pointer reaches only what is in view.
      const remove = await inFront(screen, By.css(`[aria-label="${removeFirst}"]`));
      await driver().executeScript('arguments[0].scrollIntoView({ block: "center" })', remove);
      await clickAt(driver(), program.session.pid, remove);
      const f = await focusSettlesIn(screen, 'the focus in the line left', (f) => f.line === 'twee');
      assert.equal(f.outlined, false);
      await keys('Tab');
      await focusSettlesIn(screen, 'Tab on, outlined', (f) => f.outlined);
      await leaveEditor(true);
    });
  }

  for (const kind of ['invoice', 'credit note']) {
    test(`a click on "Opslaan" in a ${kind} editor scrolled down to its notes leaves the page where it was, and the next click lands in them`, async () => {
      const screen = kind === 'invoice' ? 'front-invoice_editor' : 'front-credit_note_editor';
      const invoiced = await draftInvoice(12);
      let stored;
      if (kind === 'invoice') {
        await openRow('invoices', invoiced.invoice_number, screen);
        stored = async () => (await call(driver(), 'get_invoices')).find((i) => i.id === invoiced.id).notes;
      } else {
        await call(driver(), 'update_invoice_status', { invoiceId: invoiced.id, status: 'sent' });
        const note = await call(driver(), 'create_credit_note_with_lines', {
          request: { original_invoice_id: invoiced.id, credit_note_date: '2026-12-05', notes: null, lines: lines(12) },
        });
        await (await byTestId(driver(), 'nav-dashboard')).click();
        await (await byTestId(driver(), 'nav-invoices')).click();
        await waitFor("the credit notes' tab", async () => {
          const [tab] = await driver().findElements(By.xpath('//button[@role="tab"][starts-with(normalize-space(.), "Creditnota")]'));
          return tab?.click().then(() => true, () => false);
        });
        await waitFor('the credit note', async () => {
          const [cell] = await driver().findElements(By.xpath(`//tr/td[contains(., ${JSON.stringify(note.credit_note_number)})]`));
          return cell?.click().then(() => true, () => false);
        });
        stored = async () => (await call(driver(), 'get_credit_notes')).find((c) => c.id === note.id).notes;
      }
      // Found anew each time: the editor draws its fields again from what it stored.
      const notes = () => inFront(screen, By.css('textarea#document-notes'));
      await driver().executeScript('arguments[0].scrollIntoView({ block: "end" })', await notes());
      await clickAt(driver(), program.session.pid, await notes());
      await typeKeys(program.session.pid, 'Graag');
      const before = await scrolls(driver());
      const place = async () => driver().executeScript('return arguments[0].getBoundingClientRect().top', await notes());
      const top = await place();
      assert.ok(before.length > 1, 'the editor scrolled down');

      await clickAt(driver(), program.session.pid, await enabledButton('Opslaan'));
      await waitFor('the notes stored', async () => (await stored()) === 'Graag');
      // Found anew: the button is drawn again as it works ("Opslaan...").
      await waitFor('"Opslaan" done', async () => !(await (await buttonNamed(driver(), 'Opslaan')).isEnabled()));
      // The editor has had the save's answer and drawn what it stored.
      await pageAtRest(driver());
      assert.deepEqual(await scrolls(driver()), before);
      assert.equal(await place(), top);

      await clickAt(driver(), program.session.pid, await notes());
      await typeKeys(program.session.pid, '!');
      await waitFor('the next key typed into the notes', async () => (await (await notes()).getAttribute('value')) === 'Graag!');
      await leaveEditor(true);
    });
  }
});

describe('the first page keys of a start', () => {
  // A page loaded afresh: no page's code is there before its key.
  const program = onboardedProgram();

  test("every page key puts the focus in its page's first field, outlined, where Tab goes on inside the page", async () => {
    const { driver, pid } = program.session;
    for (const [key, page] of [['ctrl+3', 'offertes'], ['ctrl+4', 'invoices'], ['ctrl+6', 'reports'], ['ctrl+2', 'businesses'], ['ctrl+5', 'expenses']]) {
      await pressKeys(pid, key);
      await focusSettles(driver, `page-${page}`, `the focus in the first field of ${page}`, (f) => f.outlined && f.firstField);
      await pressKeys(pid, 'Tab');
      await focusSettles(driver, `page-${page}`, `Tab on inside ${page}`, (f) => f.outlined && !f.firstField);
    }
  });

  test('a page key pressed at once after a start puts the focus in its first field once its page is drawn', async () => {
    // The key comes before the page listens for it, while the frame is still to be drawn, or after.
    for (const [key, page] of [['ctrl+4', 'invoices'], ['ctrl+6', 'reports']]) {
      await program.session.stop();
      program.session = await startDriven(program.user);
      pressKeysBeforeThePage(program.session.pid, key);
      await menuEventsHad(program.session.driver, 'menu:navigate');
      await focusSettles(program.session.driver, `page-${page}`, `the focus in the first field of ${page}`, (f) => f.outlined && f.firstField);
    }
  });
});

describe('a row deleted from a list by keyboard', () => {
  const program = onboardedProgram();
  const driver = () => program.session.driver;
  const keys = (...k) => pressKeys(program.session.pid, ...k);
  const answer = (...answers) => fs.writeFileSync(program.user.answersFile, JSON.stringify(answers));
  const answered = () => waitFor('the question answered', () => JSON.parse(fs.readFileSync(program.user.answersFile, 'utf8')).length === 0);
  let company;

  // Tab from the row to its delete button, Return on it and "yes" to the question.
  const deleteRow = async (screen, text, button) => {
    await focusOnto(driver(), `the row of ${text}`, () => listRow(driver(), screen, text), { preventScroll: true });
    await keys('Tab');
    await focusSettles(driver(), screen, `the focus on "${button}"`, (f) => f.outlined && f.name === button);
  };
  const confirmDelete = async () => {
    answer(true);
    await keys('Return');
    await answered();
  };

  before(async () => {
    company = await call(driver(), 'get_company');
  });

  beforeEach(async () => {
    answer();
    await startOnDashboard(driver());
  });

  test("the only row deleted puts the focus in the list's first field, outlined", async () => {
    await createExpense(driver(), company, '2026-02-10', 'Papier');
    const customer = await createRelation(driver(), company, 'Drukwerk Noord');
    const invoice = await createDraftInvoice(driver(), company, customer, 1);
    await call(driver(), 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });
    const note = await call(driver(), 'create_credit_note_with_lines', {
      request: { original_invoice_id: invoice.id, credit_note_date: '2026-12-05', notes: null, lines: lines(1) },
    });
    const creditNotes = async () => {
      await keys('ctrl+4');
      await waitFor("the credit notes' tab", async () => {
        const [tab] = await driver().findElements(By.xpath('//button[@role="tab"][starts-with(normalize-space(.), "Creditnota")]'));
        return tab?.click().then(() => true, () => false);
      });
    };
    for (const [open, screen, text, button] of [
      [() => keys('ctrl+5'), 'page-expenses', 'Papier', 'Papier verwijderen'],
      [creditNotes, 'page-invoices', note.credit_note_number, 'Verwijderen'],
    ]) {
      await open();
      await deleteRow(screen, text, button);
      await confirmDelete();
      await focusSettles(driver(), screen, "the focus in the list's first field", (f) => f.outlined && f.firstField);
    }
  });

  test("a row deleted in a list scrolled down keeps the page's scroll, and the row now at its place shows in view, outlined", async () => {
    // Newest first: the tenth is the last row of the list's first page, far down.
    for (let day = 1; day <= 12; day++) await createExpense(driver(), company, `2026-03-${String(day).padStart(2, '0')}`, `Bon ${String(day).padStart(2, '0')}`);
    await keys('ctrl+1');
    await keys('ctrl+5');
    const view = () =>
      driver().executeScript(
        `const main = [...document.querySelectorAll('[data-testid="page-expenses"]')].find((m) => !m.closest('[hidden]'));
         const row = document.activeElement.getBoundingClientRect();
         const top = main.getBoundingClientRect().top;
         return { top, bottom: top + main.clientHeight, rowTop: row.top, rowBottom: row.bottom };`,
      );
    // Scrolled down to the row, the page stays; scrolled away from it, the row comes up from below just as far as it must.
    for (const [scrolledTo, gone, next] of [['end', 'Bon 03', 'Bon 02'], ['top', 'Bon 02', 'Bon 01']]) {
      await deleteRow('page-expenses', gone, `${gone} verwijderen`);
      await driver().executeScript(
        `const main = [...document.querySelectorAll('[data-testid="page-expenses"]')].find((m) => !m.closest('[hidden]'));
         main.scrollTop = arguments[0] === 'end' ? main.scrollHeight : 0;`,
        scrolledTo,
      );
      const before = await scrolls(driver());
      await confirmDelete();
      await focusSettles(driver(), 'page-expenses', `the focus on the row of ${next}`, (f) => f.outlined && f.tag === 'tr' && f.row.includes(next));
      // The list read again after the delete, and drawn.
      await pageAtRest(driver());
      const shown = await view();
      assert.ok(shown.rowTop >= shown.top && shown.rowBottom <= shown.bottom, `the row in view: ${JSON.stringify(shown)}`);
      if (scrolledTo === 'end') assert.deepEqual(await scrolls(driver()), before);
      else assert.ok(Math.abs(shown.rowBottom - shown.bottom) <= 1, `the row at the view's bottom edge: ${JSON.stringify(shown)}`);
    }
  });
});
