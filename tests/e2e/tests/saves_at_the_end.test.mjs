// A save is the user's press, not one command: what one press stores is
// stored whole however the program ends right after it, also while another
// program holds the database a moment (a backup does) and the save waits
// for it. Settings' "Opslaan" reads the company before it writes it and the
// quote texts after; a new relation reads the company first; "Markeer als
// verzonden" with a change stores the change and then the status; a new
// expense category reads the company first; the design waits for the logo
// being copied. A save the held database makes fail leaves a line in the log.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import {
  buttonNamed,
  byAriaLabel,
  byTestId,
  call,
  clickAt,
  freePort,
  holdDatabase,
  logLines,
  makeUser,
  onboard,
  pressKeys,
  shown,
  startRecorded,
  startSilent,
  waitFor,
  windowGone,
} from '../lib/harness.mjs';
import { openTab, typeInto, writePng } from '../lib/settings.mjs';

// Rows of the database, read by a program of its own once the program is gone.
const rows = (database, sql) => JSON.parse(execFileSync('sqlite3', ['-json', database, sql]).toString() || '[]');

// The names of the page's bridge calls still waiting for their answer.
const pending = (driver) => driver.executeScript('return window.__ledgrinCalls().pending.map((c) => c.name)');

// The ways to end, each as the user or the system takes it.
const endings = [
  { name: 'close-silent', what: 'the close request, the site silent', site: 'silent', end: (run) => pressKeys(run.program, 'ctrl+w') },
  { name: 'close-refusing', what: 'the close request, the site refusing', site: 'refusing', end: (run) => pressKeys(run.program, 'ctrl+w') },
  { name: 'quit', what: 'Quit', site: 'refusing', end: (run) => pressKeys(run.program, 'ctrl+q') },
  { name: 'sigterm', what: 'SIGTERM', site: 'refusing', end: async (run) => process.kill(run.program, 'SIGTERM') },
];

describe('a save pressed just before the end', () => {
  let user;
  let database;
  let silent;
  let refusing;
  let company;

  before(async () => {
    user = makeUser();
    silent = await startSilent();
    refusing = `http://127.0.0.1:${await freePort()}`;
    const run = await startRecorded(user, 'onboarding');
    company = await onboard(run.session.driver, user, { address: 'Markt 3, 9711 AB Groningen' });
    await call(run.session.driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Van Dijk Installaties', trade_name: null, legal_form: 'bv', address: null,
        country: null, vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    await run.session.stop();
    database = path.join(user.home, 'Administratie', 'ledgrin.db');
  });

  after(async () => {
    await silent?.close();
    user?.remove();
  });

  const envFor = (site) => ({ ...user.env, LEDGRIN_SITE_URL: site === 'silent' ? silent.url : refusing });
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));

  // Presses `button` while the database is held; once `command` waits for
  // it, ends the program as `ending` does and lets the database go once the
  // window has gone. Answers the exit status and the seconds the process
  // lived after the end began.
  async function pressThenEnd(run, button, command, ending) {
    const { driver } = run.session;
    const held = await holdDatabase(database);
    let from;
    try {
      // A real click; the pointer reaches only what is in view.
      await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', button);
      await clickAt(driver, run.session.pid, button);
      await waitFor(`${command} waiting`, async () => (await pending(driver)).includes(command));
      from = Date.now();
      await ending.end(run);
      await windowGone(run.program);
    } finally {
      await held.release();
    }
    return run.ended(from);
  }

  const openPage = async (driver, id) => {
    await (await byTestId(driver, `nav-${id}`)).click();
    await byTestId(driver, `page-${id}`);
  };

  for (const ending of endings) {
    test(`Settings' "Opslaan", then ${ending.what}: the name and the quote intro stored, status 0`, async () => {
      const run = await startRecorded(user, `settings-${ending.name}`, envFor(ending.site));
      try {
        const { driver } = run.session;
        await byTestId(driver, 'page-dashboard');
        await openPage(driver, 'settings');
        const name = `Bakkerij ${ending.name}`;
        const intro = `Hierbij onze offerte (${ending.name}).`;
        await typeInto(driver, 'Bedrijfsnaam *', name);
        await openTab(driver, 'Facturatie');
        await typeInto(driver, 'Inleiding', intro);
        const { status, seconds } = await pressThenEnd(run, await buttonNamed(driver, 'Opslaan'), 'get_company', ending);
        assert.equal(status, '0');
        // The hold's second, a close's final flush, and a loaded machine.
        assert.ok(seconds < 20, `the process lived ${seconds} s after the end began`);
      } finally {
        await run.session.stop();
      }
      const [stored] = rows(database, 'SELECT name, default_offerte_intro FROM companies;');
      assert.deepEqual(stored, { name: `Bakkerij ${ending.name}`, default_offerte_intro: `Hierbij onze offerte (${ending.name}).` });
    });
  }

  test('a new relation saved just before Quit is stored once', async () => {
    const run = await startRecorded(user, 'relation', envFor('refusing'));
    try {
      const { driver } = run.session;
      await byTestId(driver, 'page-dashboard');
      await openPage(driver, 'businesses');
      await (await buttonNamed(driver, 'Nieuwe Relatie')).click();
      await byTestId(driver, 'front-business_editor');
      await typeInto(driver, 'Bedrijfsnaam', 'Bakkerij Zoet');
      const { status } = await pressThenEnd(run, await buttonNamed(driver, 'Opslaan'), 'get_company', endings[2]);
      assert.equal(status, '0');
    } finally {
      await run.session.stop();
    }
    assert.deepEqual(rows(database, "SELECT count(*) AS n FROM businesses WHERE name = 'Bakkerij Zoet';"), [{ n: 1 }]);
  });

  test('"Markeer als verzonden" with a change, just before the close request: both stored', async () => {
    const run = await startRecorded(user, 'mark-sent', envFor('silent'));
    let invoice;
    try {
      const { driver } = run.session;
      await byTestId(driver, 'page-dashboard');
      const [business] = await call(driver, 'get_businesses');
      invoice = await call(driver, 'create_invoice_with_lines', {
        request: {
          invoice: {
            id: '', company_id: company.id, business_id: business.id, contact_id: null, invoice_number: '',
            invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: 10000, vat_total: 2100,
            total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
          },
          lines: [{ id: '', invoice_id: '', description: 'Advies', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
        },
      });
      await openPage(driver, 'invoices');
      // The list is read again when the window gets the focus: a row drawn anew meanwhile is looked up again.
      await waitFor('a click in the row of the invoice', async () => {
        const row = await shown(driver, By.xpath(`//tr[td[contains(., ${JSON.stringify(invoice.invoice_number)})]]`), 'the row');
        await (await row.findElement(By.css('td'))).click();
        return true;
      });
      await byTestId(driver, 'front-invoice_editor');
      await typeInto(driver, 'Notities', 'Graag binnen 14 dagen betalen.');
      answer(true);
      const markSent = await waitFor('"Markeer als verzonden" enabled', async () => {
        const button = await buttonNamed(driver, 'Markeer als verzonden');
        return (await button.isEnabled()) && button;
      });
      const { status } = await pressThenEnd(run, markSent, 'update_invoice', endings[0]);
      assert.equal(status, '0');
    } finally {
      await run.session.stop();
    }
    const [stored] = rows(database, `SELECT notes, status FROM invoices WHERE id = '${invoice.id}';`);
    assert.deepEqual(stored, { notes: 'Graag binnen 14 dagen betalen.', status: 'sent' });
  });
  // The expense categories' screen, from the expenses page.
  const openCategories = async (driver) => {
    await openPage(driver, 'expenses');
    await (await buttonNamed(driver, 'Categorieën')).click();
    await byTestId(driver, 'front-expense_categories');
  };
  const categoryNames = () => rows(database, 'SELECT name FROM expense_categories ORDER BY name;').map((r) => r.name);

  for (const ending of [endings[2], endings[0]]) {
    test(`a new expense category added just before ${ending.what} is stored`, async () => {
      const run = await startRecorded(user, `category-${ending.name}`, envFor(ending.site));
      const name = `Reiskosten ${ending.name}`;
      try {
        const { driver } = run.session;
        await byTestId(driver, 'page-dashboard');
        await openCategories(driver);
        await (await buttonNamed(driver, 'Categorie Toevoegen')).click();
        await typeInto(driver, 'Naam *', name);
        const { status, seconds } = await pressThenEnd(run, await buttonNamed(driver, 'Toevoegen'), 'get_company', ending);
        assert.equal(status, '0');
        assert.ok(seconds < 20, `the process lived ${seconds} s after the end began`);
      } finally {
        await run.session.stop();
      }
      assert.ok(categoryNames().includes(name), `${name} in ${categoryNames()}`);
    });
  }

  // Held past SQLite's 5 s while the end waits, the save's read fails on a
  // hidden screen: the log names the step and why.
  test('Settings\' "Opslaan" failing while Quit waits for it: a log line names the step and the reason, status 0', async () => {
    const run = await startRecorded(user, 'settings-failed', envFor('refusing'));
    const name = 'Bakkerij Nooit Opgeslagen';
    try {
      const { driver } = run.session;
      await byTestId(driver, 'page-dashboard');
      await openPage(driver, 'settings');
      await typeInto(driver, 'Bedrijfsnaam *', name);
      const button = await buttonNamed(driver, 'Opslaan');
      const held = await holdDatabase(database);
      let ended;
      try {
        await clickAt(driver, run.session.pid, button);
        await waitFor('get_company waiting', async () => (await pending(driver)).includes('get_company'));
        await pressKeys(run.program, 'ctrl+q');
        await windowGone(run.program);
        // Held until the program is gone: its save can only fail.
        ended = await run.ended(Date.now());
      } finally {
        await held.release();
      }
      assert.equal(ended.status, '0');
    } finally {
      await run.session.stop();
    }
    assert.notEqual(rows(database, 'SELECT name FROM companies;')[0].name, name);
    const lines = logLines(user.log()).filter((l) => l.startsWith('[ERROR]') && l.includes('get_company') && l.includes('database is locked'));
    assert.equal(lines.length, 1, `one line naming the failed save in:\n${logLines(user.log()).join('\n')}`);
  });

  test('the design saved while its logo is still being copied, then Quit: stored with its logo', async () => {
    const run = await startRecorded(user, 'design-logo', envFor('refusing'));
    const logo = path.join(user.root, 'logo.png');
    writePng(logo, 16, 10, [20, 160, 60]);
    try {
      const { driver } = run.session;
      await byTestId(driver, 'page-dashboard');
      await openPage(driver, 'invoices');
      await (await buttonNamed(driver, 'Opmaak')).click();
      await byTestId(driver, 'front-invoice_customization');
      // With the database held every export that reads it waits, and a copy
      // sent behind them waits for a worker of its own: it is still under way
      // for as long as the test needs.
      const held = await holdDatabase(database);
      let from;
      try {
        await driver.executeScript(`for (let i = 0; i < 8; i++)
          window.__ledgrin.invoke('export_invoice_pdf', { invoiceId: 'none', path: arguments[0] }).catch(() => {});`, path.join(user.root, 'none.pdf'));
        answer(logo);
        await (await shown(driver, By.xpath('//button[.//span[normalize-space(.)="Upload een logo"]]'), 'the logo button')).click();
        await waitFor('the copy under way', async () => (await pending(driver)).includes('copy_attachment'));
        await shown(driver, By.xpath('//*[normalize-space(.)="logo.png wordt gekopieerd..."]'), 'the copy shown');
        const save = await buttonNamed(driver, 'Opslaan');
        await clickAt(driver, run.session.pid, save);
        // The save has begun while the copy still runs.
        await waitFor('the save begun', () =>
          driver.executeScript("return window.__ledgrinCalls().settled.some((c) => c.name === 'save_begin' && c.ok)"));
        assert.ok((await pending(driver)).includes('copy_attachment'), 'the copy still under way');
        from = Date.now();
        await pressKeys(run.program, 'ctrl+q');
        await windowGone(run.program);
      } finally {
        await held.release();
      }
      const { status } = await run.ended(from);
      assert.equal(status, '0');
    } finally {
      await run.session.stop();
    }
    const [stored] = rows(database, 'SELECT logo_path FROM companies;');
    assert.match(stored.logo_path ?? '', /^attachments\/[0-9a-f-]{36}\.png$/);
    assert.ok(fs.existsSync(path.join(user.home, 'Administratie', stored.logo_path)), `${stored.logo_path} in the data folder`);
  });
});

// Replaces the text of a field that has no label of its own, as a person does.
async function replaceText(input, text) {
  await input.sendKeys(Key.CONTROL, 'a');
  await input.sendKeys(Key.NULL, Key.BACK_SPACE);
  await input.sendKeys(text);
}

describe('a press on another record while a save waits', () => {
  let user;
  let database;

  before(async () => {
    user = makeUser();
    const run = await startRecorded(user, 'onboarding');
    await onboard(run.session.driver, user, {});
    await run.session.stop();
    database = path.join(user.home, 'Administratie', 'ledgrin.db');
  });

  after(() => user?.remove());

  test('a category\'s pencil during another one\'s save: its edit stays, shows it as stored and saves it; both stored', async () => {
    const run = await startRecorded(user, 'pencil');
    try {
      const { driver } = run.session;
      await byTestId(driver, 'page-dashboard');
      const company = await call(driver, 'get_company');
      const category = (name) => ({ id: '', company_id: company.id, name, description: null, is_vat_deductible: true, is_active: true, created_at: '' });
      await call(driver, 'create_expense_category', { category: category('Abonnementen') });
      await call(driver, 'create_expense_category', { category: category('Boeken') });
      await (await byTestId(driver, 'nav-expenses')).click();
      await byTestId(driver, 'page-expenses');
      await (await buttonNamed(driver, 'Categorieën')).click();
      await byTestId(driver, 'front-expense_categories');

      await (await byAriaLabel(driver, 'Abonnementen bewerken')).click();
      await replaceText(await byAriaLabel(driver, 'Naam'), 'Abonnementen en licenties');
      const held = await holdDatabase(database);
      try {
        await clickAt(driver, run.session.pid, await buttonNamed(driver, 'Opslaan'));
        await waitFor('the rename waiting', async () => (await pending(driver)).includes('update_expense_category'));
        await clickAt(driver, run.session.pid, await byAriaLabel(driver, 'Boeken bewerken'));
        // Read anew behind the rename.
        await shown(driver, By.xpath('//li[@aria-busy="true"][normalize-space(.)="Laden..."]'), 'the edit being read');
      } finally {
        await held.release();
      }
      await shown(driver, By.xpath('//p[normalize-space(.)="Abonnementen en licenties"]'), 'the rename in the list');
      const edited = await waitFor('the edit of Boeken', async () => {
        const input = await shown(driver, By.css('input[aria-label="Naam"]'), 'the name being edited');
        return (await input.getAttribute('value')) === 'Boeken' && input;
      });
      await replaceText(edited, 'Boeken en tijdschriften');
      await (await buttonNamed(driver, 'Opslaan')).click();
      await shown(driver, By.xpath('//p[normalize-space(.)="Boeken en tijdschriften"]'), 'the second rename in the list');
    } finally {
      await run.session.stop();
    }
    assert.deepEqual(rows(database, 'SELECT name FROM expense_categories WHERE name IN (\'Abonnementen en licenties\', \'Boeken en tijdschriften\') ORDER BY name;'), [
      { name: 'Abonnementen en licenties' },
      { name: 'Boeken en tijdschriften' },
    ]);
  });
});
