// The program as a user starts it: one running copy, the close request, and
// the end while commands still wait.
import { after, before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import {
  binary, byTestId, call, childrenOf, exitStatus, inPage, isAlive, logLines, makeUser, pageProcessOf, pressKeys, startDriven,
  startPlain, startRecorder, waitFor, waitLimitMs,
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
// a while to read: six of them sent ahead of a save keep it waiting in the
// queue when the user ends the program.
describe('the end with commands still waiting', () => {
  let user;
  let database;
  before(() => {
    user = makeUser();
    const data = path.join(user.home, 'Administratie');
    execFileSync(path.join(path.dirname(binary), 'bench', 'page_data'), [data, user.configDir, 'tenfold'], { stdio: 'ignore' });
    database = path.join(data, 'ledgrin.db');
  });
  after(() => user?.remove());

  const stored = (notes) =>
    execFileSync('sqlite3', [
      database,
      `SELECT count(*) FROM invoice_lines WHERE invoice_id IN (SELECT id FROM invoices WHERE notes = '${notes}');`,
    ])
      .toString()
      .trim();

  for (const [keys, what] of [
    ['ctrl+w', 'the close request'],
    ['ctrl+q', 'Quit'],
  ]) {
    test(`${what} stores a save sent behind six long reads and ends with status 0`, async () => {
      const statusFile = path.join(user.root, `exit-status-${keys}`);
      const wrapper = path.join(user.root, `ledgrin-wrapper-${keys}`);
      fs.writeFileSync(wrapper, `#!/bin/sh\n"${binary}" "$@"\necho $? > "${statusFile}"\n`, { mode: 0o755 });
      const session = await startDriven(user, { program: wrapper });
      const notes = `Opgeslagen bij het einde (${keys})`;
      try {
        await byTestId(session.driver, 'page-dashboard');
        const company = await call(session.driver, 'get_company');
        const [business] = await call(session.driver, 'get_businesses');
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
        const sent = await inPage(
          session.driver,
          `const [request] = args;
           for (let n = 0; n < 6; n++) window.__ledgrin.invoke('get_invoices').catch(() => {});
           window.__ledgrin.invoke('create_invoice_with_lines', { request }).catch(() => {});
           return window.__ledgrinCalls().pending.map((c) => c.name);`,
          request,
        );
        assert.equal(sent.at(-1), 'create_invoice_with_lines');
        // The program is the wrapper's child.
        const [program] = childrenOf(session.pid);
        await pressKeys(program, keys);
        const status = await waitFor('the exit status', () => fs.existsSync(statusFile) && fs.readFileSync(statusFile, 'utf8'));
        assert.equal(status.trim(), '0');
        assert.equal(stored(notes), '2');
        assert.ok(!fs.existsSync(path.join(user.configDir, 'telemetry_crash.log')), 'a crash log was written');
      } finally {
        await session.stop();
      }
    });
  }
});
