// The program as a user starts it: one running copy, the close request, and
// the end while commands still wait.
import { after, before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import {
  binary, byTestId, call, childrenOf, exitStatus, holdDatabase, inPage, isAlive, logLines, makeUser, pageProcessOf, pressKeys,
  startDriven, startPlain, startRecorded as startRecordedProgram, startRecorder, startSilent, waitFor, waitLimitMs,
} from '../lib/harness.mjs';

const started = (user) => waitFor('the start', () => user.log().includes('Database not initialized - onboarding required'));

test('a second start leaves the running copy in charge and ends at once', async () => {
  const user = makeUser();
  const first = startPlain(user);
  try {
    await started(user);
    const second = startPlain(user);
    const status = await exitStatus(second, waitLimitMs);
    assert.deepEqual(status, { code: 0, signal: null });
    assert.ok(isAlive(first.child.pid));
    assert.equal(logLines(user.log()).filter((l) => l === '[INFO] Application started').length, 1);
  } finally {
    first.child.kill();
    await first.exited;
    user.remove();
  }
});

test('a close request hides the window and ends the process with status 0', async () => {
  const user = makeUser();
  const run = startPlain(user);
  try {
    await started(user);
    await pressKeys(run.child.pid, 'ctrl+w');
    const status = await exitStatus(run, waitLimitMs);
    assert.deepEqual(status, { code: 0, signal: null }, run.stderr());
  } finally {
    if (isAlive(run.child.pid)) run.child.kill();
    user.remove();
  }
});

test('Quit ends the program directly', async () => {
  const user = makeUser();
  const run = startPlain(user);
  try {
    await started(user);
    await pressKeys(run.child.pid, 'ctrl+q');
    const status = await exitStatus(run, waitLimitMs);
    assert.deepEqual(status, { code: 0, signal: null }, run.stderr());
  } finally {
    if (isAlive(run.child.pid)) run.child.kill();
    user.remove();
  }
});

// The window learns that the page has stopped answering only once a key sent
// to it goes unanswered: that first press must still act.
for (const [keys, what] of [
  ['ctrl+q', 'Quit'],
  ['ctrl+w', 'Close'],
]) {
  test(`one press of ${what} ends the program while the page does not answer`, async () => {
    const user = makeUser();
    const site = await startRecorder();
    user.env.LEDGRIN_SITE_URL = site.url;
    const run = startPlain(user);
    let page;
    try {
      // The page's first update check: its script runs.
      await waitFor('the page', () => site.requests.length > 0);
      page = await waitFor("the page's process", () => pageProcessOf(run.child.pid));
      process.kill(page, 'SIGSTOP');
      await pressKeys(run.child.pid, keys);
      const status = await exitStatus(run, waitLimitMs);
      assert.deepEqual(status, { code: 0, signal: null }, run.stderr());
    } finally {
      if (isAlive(run.child.pid)) run.child.kill('SIGKILL');
      if (page && isAlive(page)) process.kill(page, 'SIGKILL');
      await site.close();
      user.remove();
    }
  });
}

test('the window opens at 1280 x 800 with the title "Ledgrin"', async () => {
  const user = makeUser();
  const run = startPlain(user);
  try {
    await started(user);
    const id = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(run.child.pid), '--name', '^Ledgrin$'])
      .toString()
      .trim()
      .split('\n')
      .pop();
    assert.match(execFileSync('xdotool', ['getwindowgeometry', id]).toString(), /Geometry: 1280x800/);
    assert.equal(execFileSync('xdotool', ['getwindowname', id]).toString().trim(), 'Ledgrin');
  } finally {
    run.child.kill();
    await run.exited;
    user.remove();
  }
});

test('a fatal signal after set-up leaves its report in the crash log', async () => {
  const user = makeUser();
  // The page's first update check is a command, and commands run only once
  // set-up has returned: its request marks the end of set-up.
  const site = await startRecorder();
  user.env.LEDGRIN_SITE_URL = site.url;
  const run = startPlain(user);
  try {
    await waitFor('the end of set-up', () => site.requests.length > 0);
    process.kill(run.child.pid, 'SIGSEGV');
    const status = await run.exited;
    assert.deepEqual(status, { code: null, signal: 'SIGSEGV' });
    const report = fs.readFileSync(path.join(user.configDir, 'telemetry_crash.log'), 'utf8');
    assert.match(report, /^panicked at \/.*:0:0:\nfatal signal 11 \(SIGSEGV\) at address 0x[0-9a-f]+$/);
    assert.match(run.stderr(), /panicked at .*\nfatal signal 11 \(SIGSEGV\)/);
  } finally {
    await site.close();
    user.remove();
  }
});

// Ten times a busy freelancer's decade, where one list of every invoice takes
// a while to read: long reads sent ahead of a save keep it waiting in the
// queue when the user ends the program. The site and the font host are
// silent: a request to them is answered only by its own time limit (the
// update check's 15 s, a font's 60 s), which the end must not sit through.
describe('the end with commands still waiting', () => {
  let user;
  let database;
  let site;
  let fontHost;
  before(async () => {
    user = makeUser();
    const data = path.join(user.home, 'Administratie');
    execFileSync(path.join(path.dirname(binary), 'bench', 'page_data'), [data, user.configDir, 'tenfold'], { stdio: 'ignore' });
    database = path.join(data, 'ledgrin.db');
    site = await startSilent();
    fontHost = await startSilent();
    user.env.LEDGRIN_SITE_URL = site.url;
    user.env.LEDGRIN_FONT_URL = fontHost.url;
  });
  after(async () => {
    await site?.close();
    await fontHost?.close();
    user?.remove();
  });

  const stored = (notes) =>
    execFileSync('sqlite3', [
      database,
      `SELECT count(*) FROM invoice_lines WHERE invoice_id IN (SELECT id FROM invoices WHERE notes = '${notes}');`,
    ])
      .toString()
      .trim();

  // The program on the ten-times data; its first Dashboard reads a while on a
  // loaded machine. One that doesn't come still ends with its session.
  async function startRecorded(name, env = user.env) {
    const run = await startRecordedProgram(user, name, env);
    try {
      await byTestId(run.session.driver, 'page-dashboard', 90_000);
    } catch (e) {
      await run.session.stop();
      throw e;
    }
    return run;
  }

  // Sends `reads` lists of every invoice and then a new invoice with two
  // lines, as the page does, without waiting for their answers; `beforeSending`
  // runs once the invoice is made up.
  async function queueSave(driver, notes, reads, beforeSending = async () => {}) {
    const company = await call(driver, 'get_company');
    const [business] = await call(driver, 'get_businesses');
    const request = {
      invoice: {
        id: '', company_id: company.id, business_id: business.id, contact_id: null, invoice_number: '',
        invoice_date: '2026-12-01', due_date: '2026-12-15', status: 'draft', subtotal: 30000, vat_total: 6300,
        total: 36300, paid_at: null, sent_at: null, notes, created_at: '',
      },
      lines: [
        { description: 'Advies', quantity: 2, unit_price: 10000, vat_rate: 21, total: 20000 },
        { description: 'Reiskosten', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 },
      ],
    };
    await beforeSending();
    const sent = await inPage(
      driver,
      `const [request, reads] = args;
       for (let n = 0; n < reads; n++) window.__ledgrin.invoke('get_invoices').catch(() => {});
       window.__ledgrin.invoke('create_invoice_with_lines', { request }).catch(() => {});
       return window.__ledgrinCalls().pending.map((c) => c.name);`,
      request,
      reads,
    );
    assert.equal(sent.at(-1), 'create_invoice_with_lines');
  }

  // A command the page sends without waiting, once the silent host has its
  // request.
  async function leaveWaiting(driver, host, name, args) {
    const before = host.requests.length;
    await inPage(driver, `window.__ledgrin.invoke(args[0], args[1]).catch(() => {});`, name, args);
    await waitFor(`the request of ${name}`, () => host.requests.length > before);
  }

  const noCrashLog = () => assert.ok(!fs.existsSync(path.join(user.configDir, 'telemetry_crash.log')), 'a crash log was written');

  // Far below the update check's own limit of 15 s, far above the end's
  // own time on a loaded machine: the writes, and for the close the final
  // flush's 3 s on the silent site.
  const endLimitSeconds = 10;

  for (const [keys, what] of [
    ['ctrl+w', 'the close request'],
    ['ctrl+q', 'Quit'],
  ]) {
    test(`${what} stores a save sent behind six long reads, ends with status 0 and doesn't wait for the silent site`, async () => {
      const run = await startRecorded(keys);
      const notes = `Opgeslagen bij het einde (${keys})`;
      try {
        await leaveWaiting(run.session.driver, site, 'check_for_update', {});
        await queueSave(run.session.driver, notes, 6);
        const from = Date.now();
        await pressKeys(run.program, keys);
        const { status, seconds } = await run.ended(from);
        assert.equal(status, '0');
        assert.ok(seconds < endLimitSeconds, `the process lived ${seconds} s after ${keys}`);
        assert.equal(stored(notes), '2');
        noCrashLog();
      } finally {
        await run.session.stop();
      }
    });
  }

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} takes Quit's way: a save sent behind twelve long reads is stored, status 0`, async () => {
      const run = await startRecorded(signal);
      const notes = `Opgeslagen bij ${signal}`;
      try {
        await queueSave(run.session.driver, notes, 12);
        process.kill(run.program, signal);
        const { status } = await run.ended(Date.now());
        assert.equal(status, '0');
        assert.equal(stored(notes), '2');
        assert.equal(execFileSync('sqlite3', [database, 'PRAGMA integrity_check;']).toString().trim(), 'ok');
        noCrashLog();
      } finally {
        await run.session.stop();
      }
    });
  }

  test('a write that fails at the end is logged with its command and reason, and the end goes on', async () => {
    const run = await startRecorded('held');
    const notes = 'Bij het einde geweigerd';
    let held;
    try {
      await queueSave(run.session.driver, notes, 0, async () => {
        held = await holdDatabase(database);
      });
      await pressKeys(run.program, 'ctrl+q');
      const { status } = await run.ended(Date.now());
      assert.equal(status, '0');
      assert.match(user.log(), /\[ERROR\] A write failed as the program ended: create_invoice_with_lines: .+/);
    } finally {
      await held?.release();
      await run.session.stop();
    }
    assert.equal(stored(notes), '0');
  });

  // xdg-email that stays until the test ends, as the mail program it started
  // can: the environment that finds it, the process id of each one started,
  // and stop().
  function lingeringMail(name) {
    const bin = path.join(user.root, `bin-${name}`);
    const pidFile = path.join(user.root, `xdg-email-${name}.pids`);
    fs.mkdirSync(bin, { recursive: true });
    fs.writeFileSync(path.join(bin, 'xdg-email'), `#!/bin/sh\necho $$ >> "${pidFile}"\nexec sleep 3600\n`, { mode: 0o755 });
    const started = () => (fs.existsSync(pidFile) ? fs.readFileSync(pidFile, 'utf8').trim().split('\n').map(Number) : []);
    return {
      env: { ...user.env, PATH: `${bin}:${process.env.PATH}` },
      started,
      stop: () => started().filter(isAlive).forEach((pid) => process.kill(pid, 'SIGKILL')),
    };
  }

  test('an export sent behind four mail hand-offs still open is stored at once, and the end waits for neither', async () => {
    const mail = lingeringMail('four');
    const run = await startRecorded('behind-mail', mail.env);
    const pdf = path.join(user.root, 'factuur-achter-vier-mails.pdf');
    try {
      const { driver } = run.session;
      const [invoice] = await call(driver, 'get_invoices');
      for (let n = 0; n < 4; n++)
        await inPage(driver, `window.__ledgrin.invoke('open_invoice_in_mail', args[0]).catch(() => {});`, { invoiceId: invoice.id });
      await waitFor('four mail programs', () => mail.started().length === 4);
      // Answered while the four mail programs are still open: should it wait
      // for them, it waits until the test fails.
      await call(driver, 'export_invoice_pdf', { invoiceId: invoice.id, path: pdf });
      assert.equal(fs.readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
      const again = path.join(user.root, 'factuur-achter-vier-mails-bij-het-einde.pdf');
      await inPage(driver, `window.__ledgrin.invoke('export_invoice_pdf', args[0]).catch(() => {});`, { invoiceId: invoice.id, path: again });
      const from = Date.now();
      await pressKeys(run.program, 'ctrl+q');
      const { status, seconds } = await run.ended(from);
      assert.equal(status, '0');
      assert.ok(seconds < endLimitSeconds, `the process lived ${seconds} s after Quit`);
      assert.match(fs.readFileSync(again).subarray(-32).toString(), /%%EOF\s*$/);
    } finally {
      await run.session.stop();
      mail.stop();
    }
  });

  test('the end does not wait for the mail program still running', async () => {
    const mail = lingeringMail('one');
    const run = await startRecorded('mail', mail.env);
    try {
      const { driver } = run.session;
      const [invoice] = await call(driver, 'get_invoices');
      await inPage(driver, `window.__ledgrin.invoke('open_invoice_in_mail', args[0]).catch(() => {});`, { invoiceId: invoice.id });
      await waitFor('the mail program', () => mail.started().length === 1);
      const from = Date.now();
      await pressKeys(run.program, 'ctrl+q');
      const { status, seconds } = await run.ended(from);
      assert.equal(status, '0');
      assert.ok(seconds < 30, `the process lived ${seconds} s after Quit`);
    } finally {
      await run.session.stop();
      mail.stop();
    }
  });

  // Last: the company keeps the font, whose download would hold every document after it.
  test('an export waiting for its font at the end prints with the fallback font instead', async () => {
    const run = await startRecorded('export');
    const pdf = path.join(user.root, 'factuur-bij-het-einde.pdf');
    try {
      const { driver } = run.session;
      const company = await call(driver, 'get_company');
      await call(driver, 'update_company', { company: { ...company, invoice_font: 'roboto' } });
      const [invoice] = await call(driver, 'get_invoices');
      await leaveWaiting(driver, fontHost, 'export_invoice_pdf', { invoiceId: invoice.id, path: pdf });
      const from = Date.now();
      await pressKeys(run.program, 'ctrl+q');
      const { status, seconds } = await run.ended(from);
      assert.equal(status, '0');
      // The download's own limit is 60 s.
      assert.ok(seconds < 30, `the process lived ${seconds} s after Quit`);
      const bytes = fs.readFileSync(pdf);
      assert.equal(bytes.subarray(0, 5).toString(), '%PDF-');
      assert.match(bytes.subarray(-32).toString(), /%%EOF\s*$/);
      assert.doesNotMatch(execFileSync('pdffonts', [pdf]).toString(), /Roboto/);
    } finally {
      await run.session.stop();
    }
  });
});
