// Expenses as a user keeps them: the list, the editor with its lines and
// receipt, paying and deleting, and the categories screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { buttonNamed, byAriaLabel as byLabel, byTestId, call, endDriven, holdDatabase, logLines, makeUser, mountReadOnly, onboard, onboardedProgram, pageAtRest, pressKeys, saveScreenshot, shown, startDriven, startOnDashboard, waitFor } from '../lib/harness.mjs';

const xpathText = (text) => JSON.stringify(text);

// The shown one of these controls, if any.
async function shownOf(controls) {
  for (const control of controls) if (await control.isDisplayed()) return control;
  return undefined;
}

// A shown form control by its visible label (label[for]) or, for the line
// cells, its aria-label, once it is drawn.
function field(driver, label) {
  return waitFor(`the field ${label}`, async () => {
    for (const l of await driver.findElements(By.xpath(`//label[normalize-space(.)=${xpathText(label)}]`))) {
      const id = await l.getAttribute('for');
      const control = id && (await shownOf(await driver.findElements(By.id(id))));
      if (control) return control;
    }
    return shownOf(await driver.findElements(By.css(`[aria-label=${xpathText(label)}]`)));
  });
}

// Chooses an option of a select once the select shows it.
async function choose(driver, label, optionText) {
  const option = await waitFor(`${optionText} in ${label}`, async () => {
    const [found] = await (await field(driver, label)).findElements(By.xpath(`./option[normalize-space(.)=${xpathText(optionText)}]`));
    return found;
  });
  await option.click();
}

const chosenText = (driver, label) =>
  field(driver, label).then((s) => driver.executeScript('return arguments[0].selectedOptions[0].textContent', s));

async function type(driver, label, text) {
  const input = await field(driver, label);
  await input.click();
  // The click may still be on its way to the page, and a field that takes the
  // focus after the clear shows its text again: the focus first.
  await waitFor(`${label} focused`, () => driver.executeScript('return document.activeElement === arguments[0]', input));
  await input.clear();
  await input.sendKeys(text, Key.TAB);
}

// A cell of the expenses table by its text, once the list shows it.
const rowCell = (driver, text) => shown(driver, By.xpath(`//td[normalize-space(.)=${xpathText(text)}]`), `the row ${text}`);

const bodyText = (driver) => driver.executeScript('return document.body.innerText');
const waitText = (driver, text) => waitFor(`the text ${text}`, async () => (await bodyText(driver)).includes(text));
const answer = (user, ...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
const answersLeft = (user) => JSON.parse(fs.readFileSync(user.answersFile, 'utf8'));
// A title that goes while the editor redraws (it shows "Laden..." while it loads) counts as none yet.
const title = async (driver) => {
  const [h1] = await driver.findElements(By.css('[data-testid="front-expense_editor"] h1'));
  return h1 ? h1.getText().catch((e) => (e.name === 'StaleElementReferenceError' ? null : Promise.reject(e))) : null;
};

async function openExpensesPage(driver) {
  await (await byTestId(driver, 'nav-expenses')).click();
  await byTestId(driver, 'page-expenses');
  await waitFor('the list loaded', async () => !(await bodyText(driver)).includes('Laden...'));
}

describe('an expense with lines and a receipt', () => {
  let user;
  let session;
  let dataPath;
  let expenseId;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    const company = await onboard(session.driver, user);
    dataPath = path.join(user.home, 'Administratie');
    await call(session.driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Kantoorland B.V.', trade_name: null, legal_form: 'bv', address: null,
        country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: false, is_supplier: true, notes: null, is_active: true, created_at: '',
      },
    });
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  // Each test after the first goes on with the expense the first stored, in
  // its editor opened from the list on a page loaded anew: what a test before
  // left in front (unsaved input, an answer no question took) is gone.
  async function openStored(driver) {
    answer(user);
    await startOnDashboard(driver);
    await openExpensesPage(driver);
    const [stored] = (await call(driver, 'get_expenses')).filter((e) => e.id === expenseId);
    await (await rowCell(driver, stored.description)).click();
    await waitFor('the stored expense in the editor', async () => (await title(driver)) === 'Uitgave Bewerken');
  }

  test('is entered with two lines and a receipt, saved in cents, and read back', async () => {
    const { driver } = session;
    await openExpensesPage(driver);
    await waitText(driver, 'Geen uitgaven gevonden');
    await (await buttonNamed(driver, 'Nieuwe Uitgave')).click();
    await byTestId(driver, 'front-expense_editor');
    await waitText(driver, 'Uitgavegegevens');
    assert.equal(await title(driver), 'Nieuwe Uitgave');
    assert.equal(await (await buttonNamed(driver, 'Opslaan')).getAttribute('title'), 'Geen wijzigingen om op te slaan.');

    await choose(driver, 'Leverancier', 'Kantoorland B.V.');
    await choose(driver, 'Categorie *', 'Apparatuur');
    await choose(driver, 'Betaalmethode *', 'Pinpas/Creditcard');
    await type(driver, 'Omschrijving regel 1', 'Monitorarm');
    await type(driver, 'Aantal regel 1', '2');
    await type(driver, 'Prijs per stuk regel 1', '10,00');
    await waitText(driver, '€ 24,20');
    await (await buttonNamed(driver, 'Regel toevoegen')).click();
    await type(driver, 'Omschrijving regel 2', 'Kabelgoot');
    await type(driver, 'Aantal regel 2', '3');
    await type(driver, 'Prijs per stuk regel 2', '0,335');
    await choose(driver, 'BTW regel 2', '9%');
    // 2 × 10,00 at 21% and 3 × 0,34 at 9%: 2000 + 102 cents, VAT 420 + 9.
    await waitText(driver, '€ 25,31');

    const receipt = path.join(user.root, 'bon.pdf');
    fs.writeFileSync(receipt, '%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n');
    answer(user, receipt);
    await (await buttonNamed(driver, 'Bestand toevoegen')).click();
    const copied = await waitFor('the receipt tile', async () => {
      const [tile] = await driver.findElements(By.css('[title="Klik om te openen"]'));
      const name = tile && (await tile.getAttribute('textContent'));
      return /^[0-9a-f-]{36}\.pdf$/.test(name ?? '') && name;
    });
    assert.ok(fs.existsSync(path.join(dataPath, 'attachments', copied)), 'copied before any save');
    await driver.executeScript('document.querySelector("[data-testid=front-expense_editor] .overflow-y-auto").scrollTop = 0');
    await saveScreenshot(driver, 'expense-editor');

    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('the saved expense', async () => (await title(driver)) === 'Uitgave Bewerken');
    const [stored] = await call(driver, 'get_expenses');
    expenseId = stored.id;
    assert.deepEqual(
      { description: stored.description, amount: stored.amount, vat_amount: stored.vat_amount, category: stored.category, payment_method: stored.payment_method, receipt_path: stored.receipt_path, paid_at: stored.paid_at },
      { description: 'Monitorarm', amount: 2102, vat_amount: 429, category: 'Apparatuur', payment_method: 'card', receipt_path: `attachments/${copied}`, paid_at: null },
    );
    const lines = await call(driver, 'get_expense_lines', { expenseId });
    assert.deepEqual(
      lines.map((l) => [l.description, l.quantity, l.unit_price, l.vat_rate, l.total]),
      [['Monitorarm', 2, 1000, 21, 2000], ['Kabelgoot', 3, 34, 9, 102]],
    );
    assert.equal(await (await buttonNamed(driver, 'Opslaan')).isEnabled(), false, 'nothing left to save');
  });

  test('asks before "new expense" from the menu drops unsaved input', async () => {
    const { driver } = session;
    await openStored(driver);
    await type(driver, 'Omschrijving regel 1', 'Monitorarm zwart');
    answer(user, false);
    await pressKeys(session.pid, 'ctrl+shift+e');
    await waitFor('the question answered', () => answersLeft(user).length === 0);
    // What the page does with the answer it does before it is at rest.
    await pageAtRest(driver);
    assert.equal(await title(driver), 'Uitgave Bewerken');
    assert.equal(await (await field(driver, 'Omschrijving regel 1')).getAttribute('value'), 'Monitorarm zwart');

    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('saved', async () => !(await (await buttonNamed(driver, 'Opslaan')).isEnabled()));
    assert.equal((await call(driver, 'get_expenses'))[0].description, 'Monitorarm zwart');
  });

  test('a replaced receipt is deleted by the next save, not before', async () => {
    const { driver } = session;
    await openStored(driver);
    const [before] = await call(driver, 'get_expenses');
    const old = path.join(dataPath, before.receipt_path);
    await (await byLabel(driver, `Bijlage ${path.basename(old)} verwijderen`)).click();
    answer(user, path.join(user.root, 'bon.pdf'));
    await (await buttonNamed(driver, 'Bestand toevoegen')).click();
    await waitFor('the new receipt', async () => {
      const [tile] = await driver.findElements(By.css('[title="Klik om te openen"]'));
      return tile && (await tile.getAttribute('textContent')) !== path.basename(old);
    });
    assert.ok(fs.existsSync(old), 'kept until the save');
    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('the old receipt gone', () => !fs.existsSync(old));
    const [after] = await call(driver, 'get_expenses');
    assert.notEqual(after.receipt_path, before.receipt_path);
    assert.ok(fs.existsSync(path.join(dataPath, after.receipt_path)));
  });

  test('an edit whose lines cannot be stored stores nothing, and the next save stores it whole', async () => {
    const { driver } = session;
    const database = path.join(dataPath, 'ledgrin.db');
    const stored = async () => {
      const [found] = await call(driver, 'get_expenses');
      const lines = await call(driver, 'get_expense_lines', { expenseId });
      return [found.amount, found.vat_amount, found.notes, lines.map((l) => [l.description, l.quantity, l.total])];
    };
    await openStored(driver);
    const before = await stored();
    await type(driver, 'Omschrijving regel 2', 'Kabelgoot wit');
    await type(driver, 'Notities', 'Wit');

    // The lines are written after the expense: refused, they take the expense back with them.
    execFileSync('sqlite3', [database, "CREATE TRIGGER refuse_line BEFORE INSERT ON expense_lines BEGIN SELECT RAISE(ABORT, 'regel geweigerd'); END;"]);
    try {
      await (await buttonNamed(driver, 'Opslaan')).click();
      await waitText(driver, 'Fout bij opslaan: regel geweigerd');
      assert.deepEqual(await stored(), before);
    } finally {
      // Should the refusal not come, the tests after still store their lines.
      execFileSync('sqlite3', [database, 'DROP TRIGGER IF EXISTS refuse_line;']);
    }
    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('saved', async () => !(await (await buttonNamed(driver, 'Opslaan')).isEnabled()));
    assert.deepEqual(await stored(), [2102, 429, 'Wit', [['Monitorarm zwart', 2, 2000], ['Kabelgoot wit', 3, 102]]]);
  });

  test('is marked paid and then reads only', async () => {
    const { driver } = session;
    await openStored(driver);
    answer(user, true);
    await (await buttonNamed(driver, 'Markeer betaald')).click();
    const paid = await buttonNamed(driver, 'Betaald');
    assert.equal(await paid.isEnabled(), false);
    assert.equal(await paid.getAttribute('title'), 'Deze uitgave is al gemarkeerd als betaald.');
    assert.ok((await call(driver, 'get_expenses'))[0].paid_at);
    assert.equal(await (await field(driver, 'Omschrijving regel 1')).isEnabled(), false);
    assert.equal((await driver.findElements(By.xpath('//button[normalize-space(.)="Bestand toevoegen"]'))).length, 0);

    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-expenses');
    await waitText(driver, 'Monitorarm zwart');
    const text = await bodyText(driver);
    assert.match(text, /Totaal Uitgaven\s+€ 21,02/);
    assert.match(text, /BTW Voorbelasting\s+€ 4,29/);
    assert.match(text, /Toont 1–1 van 1 uitgaven/);
    await saveScreenshot(driver, 'expenses-list');
  });

  test('a receipt of another kind is not handed to the opener', async () => {
    const { driver } = session;
    const script = path.join(user.root, 'run.sh');
    fs.writeFileSync(script, '#!/bin/sh\n');
    const relative = await call(driver, 'copy_attachment', { sourcePath: script });
    const company = await call(driver, 'get_company');
    await call(driver, 'create_expense_with_lines', {
      request: {
        expense: { id: '', company_id: company.id, business_id: null, date: '2026-01-05', description: 'Oude bon', amount: 1000, vat_amount: 0, category: 'other', payment_method: 'cash', receipt_path: relative, notes: null, paid_at: null, created_at: '' },
        lines: [],
      },
    });
    answer(user);
    await startOnDashboard(driver);
    await openExpensesPage(driver);
    await (await rowCell(driver, 'Oude bon')).click();
    await waitText(driver, 'Uitgavegegevens');
    // Stored without lines: one row stands for it.
    assert.equal(await (await field(driver, 'Omschrijving regel 1')).getAttribute('value'), 'Oude bon');
    await (await shown(driver, By.css('[title="Klik om te openen"]'), 'the receipt tile')).click();
    await waitText(driver, 'Fout bij openen van bestand: bestanden van het type .sh worden niet geopend.');
    // The fixed key "other" opens as the category "Overig": a change to confirm on leaving.
    answer(user, true);
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-expenses');
    assert.deepEqual(answersLeft(user), []);
  });

  test('is deleted with its receipt', async () => {
    const { driver } = session;
    const [stored] = (await call(driver, 'get_expenses')).filter((e) => e.id === expenseId);
    const receipt = path.join(dataPath, stored.receipt_path);
    assert.ok(fs.existsSync(receipt));
    answer(user);
    await startOnDashboard(driver);
    await openExpensesPage(driver);
    await (await rowCell(driver, stored.description)).click();
    await waitText(driver, 'Uitgavegegevens');
    answer(user, true);
    await (await buttonNamed(driver, 'Verwijderen')).click();
    await byTestId(driver, 'page-expenses');
    await waitFor('the receipt gone', () => !fs.existsSync(receipt));
    assert.deepEqual((await call(driver, 'get_expenses')).map((e) => e.description), ['Oude bon']);
  });
});

// The receipt tile's file name, once the form shows one other than `not`.
const receiptTile = (driver, not = null) =>
  waitFor('the receipt tile', async () => {
    const [tile] = await driver.findElements(By.css('[title="Klik om te openen"]'));
    const name = tile && (await tile.getAttribute('textContent'));
    return name && name !== not && name;
  });

// A receipt chosen, copied and saved as the program ends: what is stored names
// its receipt, and no copy stays that nothing names, whichever way it ends.
describe('receipts and the end of the program', () => {
  const program = onboardedProgram();
  let user;
  let dataPath;
  let database;
  let receipt;

  before(() => {
    user = program.user;
    dataPath = path.join(user.home, 'Administratie');
    database = path.join(dataPath, 'ledgrin.db');
    receipt = path.join(user.root, 'bon.pdf');
    fs.writeFileSync(receipt, '%PDF-1.4\n%%EOF\n');
  });

  // The program of this administration on its Dashboard, started again where
  // a test before ended it.
  async function running() {
    program.session ??= await startDriven(user);
    await startOnDashboard(program.session.driver);
    return program.session.driver;
  }
  async function end(how, whileEnding) {
    await endDriven(program.session, how, whileEnding);
    program.session = null;
  }
  const attachments = () => fs.readdirSync(path.join(dataPath, 'attachments')).sort();
  const sql = (query) => execFileSync('sqlite3', [database, query]).toString().trim();
  const removedLine = (relative) => `[INFO] Attachment removed, as no record names it: ${relative}`;

  async function newExpense(driver, description) {
    await openExpensesPage(driver);
    await (await buttonNamed(driver, 'Nieuwe Uitgave')).click();
    await waitText(driver, 'Uitgavegegevens');
    await type(driver, 'Omschrijving regel 1', description);
    await type(driver, 'Prijs per stuk regel 1', '10,00');
  }
  async function chooseReceipt(driver, file) {
    answer(user, file);
    await (await buttonNamed(driver, 'Bestand toevoegen')).click();
  }
  // A receipt far larger than a scan, sparse: its copy is still under way
  // while the test looks and presses.
  function largeReceipt() {
    const file = path.join(user.root, 'bon-groot.pdf');
    fs.closeSync(fs.openSync(file, 'w'));
    fs.truncateSync(file, 1024 ** 3);
    return file;
  }

  test('"Opslaan" while a large receipt is still being copied waits for it and stores the expense with it whole', async () => {
    const driver = await running();
    await newExpense(driver, 'Groot');
    await chooseReceipt(driver, largeReceipt());
    await waitText(driver, 'bon-groot.pdf wordt gekopieerd...');
    await (await buttonNamed(driver, 'Opslaan')).click();
    // The copy of a GiB, however long it takes.
    await waitFor('the saved expense', async () => (await title(driver)) === 'Uitgave Bewerken', 300_000);
    const [stored] = (await call(driver, 'get_expenses')).filter((e) => e.description === 'Groot');
    assert.match(stored.receipt_path ?? '', /^attachments\/[0-9a-f-]{36}\.pdf$/);
    assert.equal(fs.statSync(path.join(dataPath, stored.receipt_path)).size, 1024 ** 3);
    await call(driver, 'delete_expense', { id: stored.id });
  });

  test('"Opslaan" while a large receipt is still being copied, then Quit: stored with it whole, or nothing stored and nothing left', async () => {
    const driver = await running();
    const before = attachments();
    await newExpense(driver, 'Groot bij het einde');
    await chooseReceipt(driver, largeReceipt());
    await waitText(driver, 'bon-groot.pdf wordt gekopieerd...');
    await (await buttonNamed(driver, 'Opslaan')).click();
    await end('ctrl+q');
    const stored = sql("SELECT receipt_path FROM expenses WHERE description = 'Groot bij het einde';");
    if (stored) {
      assert.equal(fs.statSync(path.join(dataPath, stored)).size, 1024 ** 3);
    } else {
      assert.deepEqual(attachments(), before);
      assert.ok(logLines(user.log()).includes('[ERROR] A write failed as the program ended: copy_attachment: Ledgrin wordt afgesloten.'));
    }
  });

  for (const how of ['ctrl+q', 'SIGKILL']) {
    test(`a receipt chosen and never saved is gone after ${how === 'SIGKILL' ? 'a kill' : 'Quit'} and the next start`, async () => {
      const driver = await running();
      const before = attachments();
      await newExpense(driver, 'Niet opgeslagen');
      await chooseReceipt(driver, receipt);
      const copied = await receiptTile(driver);
      assert.deepEqual(attachments(), [...before, copied].sort());
      await end(how);
      // A kill leaves it to the next start.
      if (how !== 'SIGKILL') assert.deepEqual(attachments(), before);
      await running();
      assert.deepEqual(attachments(), before);
      assert.ok(logLines(user.log()).includes(removedLine(`attachments/${copied}`)));
    });
  }

  // The save waits on the held database while the end begins: the end serves
  // it to its last step, the receipt it replaced deleted with it, or, should
  // that step be cut off, by the end's clean-up.
  for (const replacing of [false, true]) {
    test(`${replacing ? 'a receipt replaced' : 'a new expense with its receipt'}, saved as Quit comes with the database held, leaves only the receipt stored`, async () => {
      const driver = await running();
      const description = replacing ? 'Vervangen bij het einde' : 'Nieuw bij het einde';
      let old = null;
      if (replacing) {
        old = await call(driver, 'copy_attachment', { sourcePath: receipt });
        const company = await call(driver, 'get_company');
        await call(driver, 'create_expense_with_lines', {
          request: {
            expense: { id: '', company_id: company.id, business_id: null, date: '2026-03-02', description, amount: 1000, vat_amount: 210, category: 'other', payment_method: 'cash', receipt_path: old, notes: null, paid_at: null, created_at: '' },
            lines: [{ id: '', expense_id: '', description, quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
          },
        });
        await openExpensesPage(driver);
        await (await rowCell(driver, description)).click();
        await waitFor('the stored expense in the editor', async () => (await title(driver)) === 'Uitgave Bewerken');
        await (await byLabel(driver, `Bijlage ${path.basename(old)} verwijderen`)).click();
      } else {
        await newExpense(driver, description);
      }
      const before = attachments().filter((n) => n !== path.basename(old ?? ''));
      await chooseReceipt(driver, receipt);
      const chosen = await receiptTile(driver, path.basename(old ?? ''));

      const held = await holdDatabase(database);
      let released = false;
      const release = async () => {
        if (!released) await held.release();
        released = true;
      };
      try {
        await (await buttonNamed(driver, 'Opslaan')).click();
        await waitFor('the save sent', async () =>
          (await driver.executeScript('return window.__ledgrinCalls().pending.map((c) => c.name)')).some((n) => ['create_expense_with_lines', 'update_expense'].includes(n)),
        );
        await end('ctrl+q', release);
      } finally {
        await release();
      }
      assert.equal(sql(`SELECT receipt_path FROM expenses WHERE description = '${description}';`), `attachments/${chosen}`);
      assert.deepEqual(attachments(), [...before, chosen].sort());
      if (old) assert.ok(logLines(user.log()).some((l) => l.startsWith('[INFO] Attachment removed') && l.endsWith(`: ${old}`)));
    });
  }
});

// A receipt is the user's document once its expense is stored: kept for years
// by law, whatever database the folder holds later and whoever else uses it.
describe('receipts in a data folder put back or shared', () => {
  const program = onboardedProgram();
  let user;
  let dataPath;
  let database;

  before(() => {
    user = program.user;
    dataPath = path.join(user.home, 'Administratie');
    database = path.join(dataPath, 'ledgrin.db');
  });

  async function running() {
    program.session ??= await startDriven(user);
    await startOnDashboard(program.session.driver);
    return program.session.driver;
  }
  const attachments = () => fs.readdirSync(path.join(dataPath, 'attachments')).sort();
  const sql = (query) => execFileSync('sqlite3', [database, query]).toString().trim();
  function receiptFile(name, text) {
    const file = path.join(user.root, name);
    fs.writeFileSync(file, `%PDF-1.4\n% ${text}\n%%EOF\n`);
    return file;
  }
  async function newExpenseWithReceipt(driver, description, file) {
    await openExpensesPage(driver);
    await (await buttonNamed(driver, 'Nieuwe Uitgave')).click();
    await waitText(driver, 'Uitgavegegevens');
    await type(driver, 'Omschrijving regel 1', description);
    await type(driver, 'Prijs per stuk regel 1', '10,00');
    answer(user, file);
    await (await buttonNamed(driver, 'Bestand toevoegen')).click();
    return receiptTile(driver);
  }

  for (const how of ['ctrl+q', 'SIGKILL']) {
    test(`a receipt saved, then ${how === 'SIGKILL' ? 'a kill' : 'Quit'} and an earlier ledgrin.db put back: the receipt stays, the copy never saved goes`, async () => {
      let driver = await running();
      const earlier = path.join(user.root, `earlier-${how}.db`);
      execFileSync('sqlite3', [database, `.backup '${earlier}'`]);
      const before = attachments();
      const source = receiptFile(`bon-${how}.pdf`, how);
      const description = `Bewaard na ${how}`;
      const saved = await newExpenseWithReceipt(driver, description, source);
      await (await buttonNamed(driver, 'Opslaan')).click();
      await waitFor('the saved expense', async () => (await title(driver)) === 'Uitgave Bewerken');
      assert.equal(sql(`SELECT receipt_path FROM expenses WHERE description = '${description}';`), `attachments/${saved}`);
      // Another form's copy, never saved.
      await startOnDashboard(driver);
      const unsaved = await newExpenseWithReceipt(driver, 'Nooit opgeslagen', source);

      await endDriven(program.session, how);
      program.session = null;
      for (const extra of ['-wal', '-shm']) fs.rmSync(database + extra, { force: true });
      fs.copyFileSync(earlier, database);
      driver = await running();

      assert.equal(sql(`SELECT count(*) FROM expenses WHERE description = '${description}';`), '0');
      assert.deepEqual(attachments(), [...before, saved].sort());
      assert.deepEqual(fs.readFileSync(path.join(dataPath, 'attachments', saved)), fs.readFileSync(source));
      const log = logLines(user.log());
      assert.ok(!log.some((l) => l.includes(saved)), log.join('\n'));
      assert.ok(log.includes(`[INFO] Attachment removed, as no record names it: attachments/${unsaved}`));
    });
  }

  test('a second run on the same data folder, started and ended, leaves the receipt on the first run\'s form, which then stores it', async () => {
    const driver = await running();
    const source = receiptFile('bon-gedeeld.pdf', 'gedeeld');
    const chosen = await newExpenseWithReceipt(driver, 'Gedeelde map', source);

    // Another account with its own settings on this very folder.
    const other = makeUser();
    fs.mkdirSync(other.configDir, { recursive: true });
    fs.writeFileSync(path.join(other.configDir, 'config.json'), JSON.stringify({ data_path: dataPath, initialized: true }));
    const second = await startDriven(other);
    await startOnDashboard(second.driver);
    await endDriven(second, 'ctrl+q');
    assert.ok(attachments().includes(chosen), 'the copy on the first run\'s form is still there');
    other.remove();

    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('the saved expense', async () => (await title(driver)) === 'Uitgave Bewerken');
    const stored = sql("SELECT receipt_path FROM expenses WHERE description = 'Gedeelde map';");
    assert.equal(stored, `attachments/${chosen}`);
    assert.deepEqual(fs.readFileSync(path.join(dataPath, stored)), fs.readFileSync(source));
    assert.ok(!logLines(other.log()).some((l) => l.includes(chosen)));
  });
});

describe('a receipt the data folder cannot take', () => {
  const program = onboardedProgram();

  test('says why when the folder is moved away or read-only, and makes no folder in its place', async (t) => {
    const { user, session } = program;
    const { driver } = session;
    const dataPath = path.join(user.home, 'Administratie');
    const receipt = path.join(user.root, 'bon.pdf');
    fs.writeFileSync(receipt, '%PDF-1.4\n');
    const addReceipt = async () => {
      answer(user, receipt);
      await (await buttonNamed(driver, 'Bestand toevoegen')).click();
    };
    await openExpensesPage(driver);
    await (await buttonNamed(driver, 'Nieuwe Uitgave')).click();
    await waitText(driver, 'Uitgavegegevens');

    const moved = path.join(user.home, 'Elders');
    fs.renameSync(dataPath, moved);
    await addReceipt();
    await waitText(driver, `Fout bij kopiëren van bestand: Kan de administratie niet gebruiken: de map ${dataPath} bestaat niet meer (verplaatst of verwijderd).`);
    assert.equal(fs.existsSync(dataPath), false);
    // Nothing stands in the way of moving it back.
    fs.renameSync(moved, dataPath);

    const readOnly = mountReadOnly(dataPath);
    if (readOnly.unavailable) return t.skip(readOnly.unavailable);
    try {
      await addReceipt();
      await waitText(driver, `Fout bij kopiëren van bestand: Kan de administratie niet gebruiken: de map ${dataPath}/attachments is alleen-lezen.`);
    } finally {
      readOnly.undo();
    }
    assert.deepEqual(fs.readdirSync(path.join(dataPath, 'attachments')), []);

    await addReceipt();
    const copied = await waitFor('the receipt tile', async () => {
      const [tile] = await driver.findElements(By.css('[title="Klik om te openen"]'));
      return tile && tile.getAttribute('textContent');
    });
    assert.ok(fs.existsSync(path.join(dataPath, 'attachments', copied)));
  });
});

describe('expense categories', () => {
  const program = onboardedProgram();

  const categoryNames = async (driver) =>
    (await call(driver, 'get_expense_categories', { companyId: (await call(driver, 'get_company')).id })).map((c) => c.name);

  test('are added, renamed and deactivated; an expense of a deactivated one keeps it', async () => {
    const { user, session } = program;
    const { driver } = session;
    await openExpensesPage(driver);
    await (await buttonNamed(driver, 'Categorieën')).click();
    await byTestId(driver, 'front-expense_categories');
    await waitText(driver, 'Uitgavencategorieën');

    await (await buttonNamed(driver, 'Categorie Toevoegen')).click();
    assert.equal(await (await buttonNamed(driver, 'Toevoegen')).isEnabled(), false);
    await (await field(driver, 'Naam *')).sendKeys('  Hardware ');
    await (await field(driver, 'Beschrijving (optioneel)')).sendKeys('   ');
    await (await field(driver, 'BTW aftrekbaar')).click();
    await (await buttonNamed(driver, 'Toevoegen')).click();
    await waitFor('the new category', async () => (await categoryNames(driver)).includes('Hardware'));
    const company = await call(driver, 'get_company');
    const added = (await call(driver, 'get_expense_categories', { companyId: company.id })).find((c) => c.name === 'Hardware');
    assert.deepEqual([added.description, added.is_vat_deductible], [null, false]);
    await waitText(driver, 'BTW aftrekbaar: Nee');
    await saveScreenshot(driver, 'expense-categories');

    await (await byLabel(driver, 'Hardware bewerken')).click();
    await type(driver, 'Naam', 'Hardware en randapparatuur');
    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('the rename', async () => (await categoryNames(driver)).includes('Hardware en randapparatuur'));

    // A rename to a name another category bears is refused and stays in edit.
    await (await byLabel(driver, 'Hardware en randapparatuur bewerken')).click();
    await type(driver, 'Naam', 'Reiskosten');
    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitText(driver, 'Fout bij bijwerken categorie.');
    await (await buttonNamed(driver, 'Annuleren')).click();

    await call(driver, 'create_expense_with_lines', {
      request: {
        expense: { id: '', company_id: company.id, business_id: null, date: '2026-02-10', description: 'Toetsenbord', amount: 5000, vat_amount: 1050, category: 'Hardware en randapparatuur', payment_method: 'card', receipt_path: null, notes: null, paid_at: null, created_at: '' },
        lines: [{ id: '', expense_id: '', description: 'Toetsenbord', quantity: 1, unit_price: 5000, vat_rate: 21, total: 5000 }],
      },
    });

    answer(user, false);
    await (await byLabel(driver, 'Hardware en randapparatuur verwijderen')).click();
    await waitFor('no', () => answersLeft(user).length === 0);
    await pageAtRest(driver);
    assert.ok((await categoryNames(driver)).includes('Hardware en randapparatuur'));
    answer(user, true);
    await (await byLabel(driver, 'Hardware en randapparatuur verwijderen')).click();
    await waitFor('the deactivation', async () => !(await categoryNames(driver)).includes('Hardware en randapparatuur'));
    await waitFor('the row gone', async () => !(await bodyText(driver)).includes('Hardware en randapparatuur'));

    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-expenses');
    await (await rowCell(driver, 'Toetsenbord')).click();
    await waitText(driver, 'Uitgavegegevens');
    assert.equal(await chosenText(driver, 'Categorie *'), 'Hardware en randapparatuur (inactief)');
    assert.equal(await (await buttonNamed(driver, 'Opslaan')).isEnabled(), false, 'opening changes nothing');

    await (await field(driver, 'Notities')).sendKeys('Draadloos');
    await (await buttonNamed(driver, 'Opslaan')).click();
    await waitFor('saved', async () => !(await (await buttonNamed(driver, 'Opslaan')).isEnabled()));
    const [stored] = await call(driver, 'get_expenses');
    assert.deepEqual([stored.category, stored.notes], ['Hardware en randapparatuur', 'Draadloos']);

    // The menu's "new expense" over an expense with unsaved input: asked, and on yes a new form.
    await (await field(driver, 'Notities')).sendKeys(' en stil');
    answer(user, true);
    await pressKeys(session.pid, 'ctrl+shift+e');
    await waitFor('a new expense', async () => (await title(driver)) === 'Nieuwe Uitgave');
    assert.deepEqual(answersLeft(user), []);
    assert.equal(await (await field(driver, 'Notities')).getAttribute('value'), '');
  });
});
