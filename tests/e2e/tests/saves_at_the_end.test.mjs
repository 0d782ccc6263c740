// A save is the user's press, not one command: what one press stores is
// stored whole however the program ends right after it, also while another
// program holds the database a moment (a backup does) and the save waits
// for it. Settings' "Opslaan" reads the company before it writes it and the
// quote texts after; a new relation reads the company first; "Markeer als
// verzonden" with a change stores the change and then the status.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import {
  buttonNamed,
  byTestId,
  call,
  clickAt,
  freePort,
  holdDatabase,
  makeUser,
  onboard,
  pressKeys,
  shown,
  startRecorded,
  startSilent,
  waitFor,
  windowGone,
} from '../lib/harness.mjs';
import { openTab, typeInto } from '../lib/settings.mjs';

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
});
