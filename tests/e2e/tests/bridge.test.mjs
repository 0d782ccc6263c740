// The page bridge under load in the real window: long runs of large answers,
// thousands of calls at once, a big logo again and again, and calls whose
// text can't be read; every answer must be the right one, in its own
// promise, and the program must live on and end normally. It checks
// survival and correctness, never time: long runs go to the page as many
// short scripts, so a slow machine only takes longer.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {
  binary, bridgeCalls, call, childrenOf, inPage, invoke, makeUser, onboard, pressKeys, scriptLimitMs, startDriven, waitFor,
} from '../lib/harness.mjs';

// Answer sizes from 1 KB to 400 KB; mostly small, as screens ask.
const SIZES = [1000, 2000, 4000, 8000, 16000, 30000, 60000, 120000, 250000, 400000];
const PATTERN = 'Uren "week" 12\\13, café € 漢\t\n';

// A line text of about `size` bytes that says which invoice it belongs to.
const description = (k, size) => `#${k}#` + PATTERN.repeat(Math.ceil(size / Buffer.byteLength(PATTERN))).slice(0, size);

const business = (companyId) => ({
  id: '', company_id: companyId, name: 'Drukwerk Noord', trade_name: null, legal_form: 'bv', address: 'Kade 1',
  country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: 14,
  is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
});

const invoiceRequest = (companyId, businessId, text) => ({
  invoice: {
    id: '', company_id: companyId, business_id: businessId, contact_id: null, invoice_number: '',
    invoice_date: '2025-06-15', due_date: '2025-06-29', status: 'draft', subtotal: 1000, vat_total: 210,
    total: 1210, paid_at: null, sent_at: null, notes: null, created_at: '',
  },
  lines: [{ description: text, quantity: 1, unit_price: 1000, vat_rate: 21, total: 1000 }],
});

// Waits in short scripts for a promise the page keeps under `name` on
// window, for as long as its bridge calls go on settling: only a stretch in
// which none settles fails, with the calls still pending.
async function settledInPage(driver, name) {
  let pending = Infinity;
  let progressed = Date.now();
  for (;;) {
    const step = await inPage(
      driver,
      `const wait = new Promise((resolve) => setTimeout(resolve, 5000));
       const result = await Promise.race([window[args[0]].then((value) => ({ value })), wait]);
       return { result, pending: window.__ledgrinCalls().pending.length };`,
      name,
    );
    if ('failed' in step) return step;
    if (step.result) return step.result.value;
    if (step.pending < pending) {
      pending = step.pending;
      progressed = Date.now();
    } else if (Date.now() - progressed > scriptLimitMs) {
      throw new Error(`no bridge call settled in ${scriptLimitMs / 1000} s\n${await bridgeCalls(driver)}`);
    }
  }
}

// A loopback font host that holds every request until let go, then answers
// 404: a call waiting on it stays pending as long as the test likes.
async function startHoldingHost() {
  const held = [];
  const server = http.createServer((req, res) => held.push(res));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const release = () => held.splice(0).forEach((res) => res.writeHead(404).end());
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    held: () => held.length,
    release,
    close: () => {
      release();
      return new Promise((r) => server.close(r));
    },
  };
}

describe('the page bridge under load', () => {
  let user;
  let session;
  let statusFile;
  let invoices; // [{ id, k, size }]
  let company;
  let biz;
  let fontHost;

  before(async () => {
    user = makeUser();
    fontHost = await startHoldingHost();
    user.env.LEDGRIN_FONT_URL = fontHost.url;
    // A wrapper that keeps the program's exit status, since WebKitWebDriver
    // and not this test is its parent.
    statusFile = path.join(user.root, 'exit-status');
    const wrapper = path.join(user.root, 'ledgrin-wrapper');
    fs.writeFileSync(wrapper, `#!/bin/sh\n"${binary}" "$@"\necho $? > "${statusFile}"\n`, { mode: 0o755 });
    session = await startDriven(user, { program: wrapper });
    company = await onboard(session.driver, user);
    biz = await call(session.driver, 'create_business', { business: business(company.id) });
    invoices = [];
    for (const [k, size] of SIZES.entries()) {
      const inv = await call(session.driver, 'create_invoice_with_lines', {
        request: invoiceRequest(company.id, biz.id, description(k, size)),
      });
      invoices.push({ id: inv.id, k, size });
    }
  });

  after(async () => {
    await session?.stop();
    await fontHost?.close();
    user?.remove();
  });

  test('20,000 answers of 1 to 400 KB in a row all arrive whole', async () => {
    const total = 20000;
    const perScript = 200;
    let wrong = 0;
    let bytes = 0;
    for (let from = 0; from < total; from += perScript) {
      const part = await inPage(
        session.driver,
        `const [invoices, pattern, from, to] = args;
         const expected = (k, size) => '#' + k + '#' + pattern.repeat(Math.ceil(size / new TextEncoder().encode(pattern).length)).slice(0, size);
         const texts = invoices.map((i) => expected(i.k, i.size));
         let wrong = 0, bytes = 0;
         for (let n = from; n < to; n++) {
           // Small answers most of the time, the large ones now and then.
           const pick = n % 7 === 6 ? invoices.length - 1 - (n % 3) : n % (invoices.length - 3);
           const lines = await window.__ledgrin.invoke('get_invoice_lines', { invoiceId: invoices[pick].id });
           if (lines.length !== 1 || lines[0].description !== texts[pick]) wrong++;
           bytes += lines[0]?.description.length ?? 0;
         }
         return { wrong, bytes };`,
        invoices,
        PATTERN,
        from,
        Math.min(from + perScript, total),
      );
      assert.equal(part.failed, undefined, part.failed);
      wrong += part.wrong;
      bytes += part.bytes;
    }
    assert.equal(wrong, 0);
    assert.ok(bytes > 500e6, `only ${bytes} characters came through`);
  });

  test('3,000 calls fired at once each settle their own promise with their own answer', async () => {
    // All are sent in one go; their settling is waited for in short scripts.
    const started = await inPage(
      session.driver,
      `const [invoices, total] = args;
       const calls = Array.from({ length: total }, (_, n) => {
         if (n % 3 === 0) {
           const inv = invoices[n % invoices.length];
           return window.__ledgrin.invoke('get_invoice_lines', { invoiceId: inv.id })
             .then((lines) => lines.length === 1 && lines[0].description.startsWith('#' + inv.k + '#'));
         }
         if (n % 3 === 1) {
           // Answered by a worker thread, so answers come back out of order.
           return window.__ledgrin.invoke('get_attachment_path', { relativePath: 'attachments/f' + n + '.png' })
             .then((p) => p.endsWith('/attachments/f' + n + '.png'));
         }
         return window.__ledgrin.invoke('no_such_command_' + n).then(() => false, (e) => e === 'Command no_such_command_' + n + ' not found');
       });
       window.burst = Promise.all(calls).then((results) => ({ right: results.filter((r) => r === true).length }));
       return { inFlight: window.__ledgrinCalls().pending.length };`,
      invoices,
      3000,
    );
    assert.equal(started.failed, undefined, started.failed);
    assert.ok(started.inFlight >= 3000, `only ${started.inFlight} calls were in flight at once`);
    const summary = await settledInPage(session.driver, 'burst');
    assert.equal(summary.failed, undefined, summary.failed);
    assert.equal(summary.right, 3000);
  });

  test('a 4 MB logo comes back whole 20 times', async () => {
    const bytes = crypto.randomBytes(4 * 1024 * 1024);
    const file = path.join(user.home, 'Administratie', 'attachments', 'groot-logo.png');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
    const digest = crypto.createHash('sha256').update(bytes.toString('base64')).digest('hex');
    const digests = [];
    for (let n = 0; n < 20; n++) {
      const one = await inPage(
        session.driver,
        `const url = await window.__ledgrin.invoke('get_logo_base64', { relativePath: 'attachments/groot-logo.png' });
         const data = url.slice(url.indexOf(',') + 1);
         const hash = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(data));
         return { digest: [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, '0')).join('') };`,
      );
      assert.equal(one.failed, undefined, one.failed);
      digests.push(one.digest);
    }
    assert.deepEqual(digests, Array(20).fill(digest));
  });

  test('texts with quotes, backslashes, separators, characters beyond the BMP and script tags come back as stored', async () => {
    const texts = [
      `'t Hoen's "bakkerij" \\ \\' \\\\n`,
      'regel\u2028scheiding\u2029alinea',
      '😀 € 漢 𝄞',
      '</script><script>window.hacked = 1</script> <!-- -->',
      'tab\tlijn\neind\r\u007f',
      '\\u0041 is geen A',
    ];
    const back = await inPage(
      session.driver,
      `const [texts, request] = args;
       const lines = texts.map((description) => ({ ...request.lines[0], description }));
       const made = await window.__ledgrin.invoke('create_invoice_with_lines', { request: { invoice: { ...request.invoice, notes: texts.join('|') }, lines } });
       const stored = await window.__ledgrin.invoke('get_invoice_lines', { invoiceId: made.id });
       const listed = (await window.__ledgrin.invoke('get_invoices')).find((i) => i.id === made.id);
       return { made: made.notes, listed: listed.notes, lines: stored.map((l) => l.description), hacked: window.hacked ?? null };`,
      texts,
      invoiceRequest(company.id, biz.id, 'Werk'),
    );
    assert.equal(back.failed, undefined, back.failed);
    assert.deepEqual(back, { made: texts.join('|'), listed: texts.join('|'), lines: texts, hacked: null });
  });

  test('commands sent together run in the order sent, each seeing the changes sent before it, and settle in that order', async () => {
    const result = await inPage(
      session.driver,
      `const invoke = window.__ledgrin.invoke;
       const settled = [];
       const calls = [];
       for (let n = 0; n < 50; n++) {
         calls.push(invoke('update_offerte_defaults', { introText: 'Intro ' + n, outroText: null }).then(() => settled.push('w' + n)));
         calls.push(invoke('get_offerte_defaults').then((d) => { settled.push('r' + n); return d.intro_text; }));
       }
       const answers = await Promise.all(calls);
       return { seen: answers.filter((_, i) => i % 2 === 1), settled };`,
    );
    assert.equal(result.failed, undefined, result.failed);
    assert.deepEqual(result.seen, Array.from({ length: 50 }, (_, n) => `Intro ${n}`));
    assert.deepEqual(result.settled, Array.from({ length: 50 }, (_, n) => [`w${n}`, `r${n}`]).flat());
  });

  test('calls with texts that are no valid UTF-16, or a message that does not parse, settle with an error and store nothing', async () => {
    const summary = await inPage(
      session.driver,
      `const [request] = args;
       const high = String.fromCharCode(0xd800);
       const low = String.fromCharCode(0xdc00);
       const invoke = window.__ledgrin.invoke;
       // A promise that never settles leaves the script to its limit, whose
       // failure names the calls still pending.
       const settle = (p) => p.then((value) => ({ value }), (error) => ({ error: String(error) }));
       const stored = async () => ({
         invoices: (await invoke('get_invoices')).length,
         defaults: await invoke('get_offerte_defaults'),
       });
       const before = await stored();
       const withLine = (description) => ({ request: { ...request, lines: [{ ...request.lines[0], description }] } });
       const results = {};
       const cases = {
         'a lone high surrogate': ['get_invoice_lines', { invoiceId: 'x' + high + 'y' }],
         'a lone low surrogate deep in a new invoice': ['create_invoice_with_lines', withLine('Werk ' + low)],
         'a pair in the wrong order': ['update_offerte_defaults', { introText: low + high, outroText: 'Groet' }],
         'a surrogate at the end': ['update_offerte_defaults', { introText: 'Hallo', outroText: 'Groet ' + high }],
         'a surrogate in a key': ['get_company', { ['k' + high]: 1 }],
         'a surrogate in the name': ['get_' + high, {}],
       };
       for (const [what, [name, callArgs]] of Object.entries(cases)) results[what] = await settle(invoke(name, callArgs));
       // What reaches the channel is changed on its way, as a hostile page could.
       const proto = Object.getPrototypeOf(window.webkit.messageHandlers.ledgrin);
       const post = proto.postMessage;
       const mangled = {
         'a message that does not parse': (m) => m.slice(0, -2),
         'a raw lone surrogate in the message': (m) => m.replace('"get_company"', '"get_' + high + '"'),
       };
       for (const [what, mangle] of Object.entries(mangled)) {
         proto.postMessage = function (m) { return post.call(this, mangle(m)); };
         let answer;
         try {
           answer = invoke('get_company');
         } finally {
           proto.postMessage = post;
         }
         results[what] = await settle(answer);
       }
       return { results, before, after: await stored() };`,
      invoiceRequest(company.id, biz.id, 'Werk'),
    );
    assert.equal(summary.failed, undefined, summary.failed);
    const illFormed =
      'Een tekst in de aanvraag bevat ongeldige tekens (geen geldige Unicode) en kan niet worden verwerkt; er is niets opgeslagen.';
    const expected = {
      'a lone high surrogate': { error: illFormed },
      'a lone low surrogate deep in a new invoice': { error: illFormed },
      'a pair in the wrong order': { error: illFormed },
      'a surrogate at the end': { error: illFormed },
      'a surrogate in a key': { error: illFormed },
      'a surrogate in the name': { error: illFormed },
      'a message that does not parse': { error: 'De aanvraag kon niet worden gelezen; er is niets opgeslagen.' },
    };
    for (const [what, result] of Object.entries(expected)) assert.deepEqual(summary.results[what], result, what);
    // However the engine hands such a text over, the call is answered with an error.
    const raw = summary.results['a raw lone surrogate in the message'];
    assert.ok(typeof raw.error === 'string' && raw.error.length > 0, JSON.stringify(raw));
    assert.deepEqual(summary.after, summary.before);
  });

  test('the page keeps when each call was sent and when it settled', async () => {
    // The font is fetched from the holding host, so the call waits on it.
    const sent = await inPage(
      session.driver,
      `window.fontCall = window.__ledgrin.invoke('ensure_invoice_font_cached', { fontId: 'roboto' }).then(() => 'fetched', String);
       return window.__ledgrinCalls().pending.at(-1);`,
    );
    assert.equal(sent.name, 'ensure_invoice_font_cached');
    await waitFor('the font request', () => fontHost.held() > 0, scriptLimitMs);
    const held = await session.driver.executeScript('return window.__ledgrinCalls()');
    assert.deepEqual(held.pending.find((c) => c.id === sent.id), sent);
    assert.ok(!held.settled.some((c) => c.id === sent.id));

    fontHost.release();
    assert.match(await settledInPage(session.driver, 'fontCall'), /404/);
    const { pending, settled } = await session.driver.executeScript('return window.__ledgrinCalls()');
    assert.ok(!pending.some((c) => c.id === sent.id));
    const done = settled.find((c) => c.id === sent.id);
    assert.deepEqual([done.name, done.sentMs, done.ok], [sent.name, sent.sentMs, false]);
    assert.ok(done.answeredMs >= done.sentMs);
    // After some 23,000 calls it still holds only the latest few hundred.
    assert.ok(settled.length <= 1000, `${settled.length} settled calls kept`);
  });

  test('afterwards the program still answers and ends with status 0', async () => {
    assert.equal((await invoke(session.driver, 'get_company')).value.name, 'Bakkerij De Korf');
    // Closed as a user closes it; the program is the wrapper's child.
    const [program] = childrenOf(session.pid);
    await pressKeys(program, 'ctrl+w');
    const status = await waitFor('the exit status', () => fs.existsSync(statusFile) && fs.readFileSync(statusFile, 'utf8'), 60000);
    assert.equal(status.trim(), '0');
  });
});
