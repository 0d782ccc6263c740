// Page benchmark in the real window, on ten years of bookkeeping (the
// freelancer's own decade, or ten times it): for each page, the time from the
// sidebar click to the page showing its figures (a list: its first rows); for
// each editor, from the click on a list's row to the editor shown with its
// record read, and the invoice editor again after a design save, from the
// list as it stood; the credit notes' search field, per key; and the memory of
// every process of the program after the visits and after a rest.
// The first visit of a page and the first open of an editor after the start
// are reported apart from the later ones: only they load and first run the
// screen's code. The click and the watch both run in the page, so WebDriver's
// own round trips do not count; "shown" is the end of the first frame drawn
// after the screen is complete. One program start serves everything, as in
// use: each round visits the pages in turn, and before each visit the window
// rests on another page, so every visit mounts the page afresh.
//   node bench/pages.mjs <page_data tool> [runs] [decade|tenfold]   (bench/pages runs it under Xvfb)
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { byTestId, makeUser, sleep, startDriven, waitFor } from '../tests/e2e/lib/harness.mjs';
import { descendants, median, pssKiB } from './processes.mjs';

const [tool, runsArg, sizeArg] = process.argv.slice(2);
const runs = Number(runsArg || 7);
const size = sizeArg || 'tenfold';

// When a page shows what it is for; `main` is the page's own element.
const LIST_ROWS = `/Toont \\d+–\\d+ van \\d+/.test(main.textContent) || main.querySelectorAll('tbody tr').length > 0`;
const PAGES = [
  { id: 'settings', rest: 'dashboard', target: null, ready: `main.textContent.includes('Instellingen') && !main.textContent.includes('Laden...')` },
  { id: 'dashboard', target: 300, ready: `main.textContent.includes('Openstaande Facturen') && main.querySelectorAll('.recharts-area-curve').length === 2 && ![...main.querySelectorAll('span')].some((s) => s.textContent === '...')` },
  { id: 'businesses', target: 300, ready: LIST_ROWS },
  { id: 'offertes', target: 300, ready: LIST_ROWS },
  { id: 'invoices', target: 300, ready: LIST_ROWS },
  { id: 'expenses', target: 300, ready: LIST_ROWS },
  { id: 'vat', target: 1000, ready: `main.textContent.includes('Rubriek 5 — Resultaat')` },
  { id: 'reports', target: null, ready: `main.textContent.includes('Totale Uitgaven') && !main.textContent.includes('Laden...') && main.querySelectorAll('.recharts-surface').length >= 1` },
];
const BY_ID = new Map(PAGES.map((p) => [p.id, p]));
const REST = 'settings';
const CREDIT_TAB = `[...main.querySelectorAll('[role="tab"]')].find((t) => t.textContent.startsWith('Creditnota'))`;
const CREDIT_ROWS = `main.querySelectorAll('[data-testid="credit-note-row"]').length > 0`;
// Each editor opens from the first row of its page's list (`setup` prepares
// the list first); it is shown once its record is read: no "Laden..." and no
// command of the page waiting for its answer.
const EDITORS = [
  { screen: 'business_detail', page: 'businesses', row: `main.querySelector('[data-opens-record]')` },
  { screen: 'offerte_editor', page: 'offertes', row: `main.querySelector('[data-opens-record]')` },
  { screen: 'invoice_editor', page: 'invoices', row: `main.querySelector('[data-testid="invoice-row"]')` },
  {
    screen: 'credit_note_editor',
    page: 'invoices',
    setup: { click: CREDIT_TAB, ready: CREDIT_ROWS },
    row: `main.querySelector('[data-testid="credit-note-row"]')`,
  },
  { screen: 'expense_editor', page: 'expenses', row: `main.querySelector('[data-opens-record]')` },
];
// The invoice editor opened once more from the invoices list, after a save
// on the design screen opened from that list: a write the list was not read
// again for, which changes no invoice.
const AFTER_DESIGN_SAVE = 'invoice_editor after a design save';
const DESIGN = 'invoice_customization';
// The credit notes' search, as a user looks for a year's credit notes: the
// number typed key by key, then taken back key by key.
const SEARCH_TERM = 'CN-2019';
const SEARCH_KEYS = [...[...SEARCH_TERM].map((_, i) => SEARCH_TERM.slice(0, i + 1)), ...[...SEARCH_TERM].map((_, i) => SEARCH_TERM.slice(0, SEARCH_TERM.length - i - 1))];
const NOT_BUILT_MS = 1500;
const TIME_LIMIT_MS = 20000;
const REST_AFTER_VISITS_MS = 20000;

// Watches in the page from `act` on until `done` holds, then takes the end of
// the next frame drawn: the result lands in window.__pageBench.
const watch = ({ done, act, notBuilt = 'false' }) => `
  const main = document.querySelector('main');
  // This run's own slot: a later run replaces it, so this run's timers and
  // frames, should they fire then, can't write that run's result.
  const run = { result: null };
  window.__pageBench = run;
  const timers = [];
  let seen = false;
  const finish = (result) => {
    if (window.__pageBench !== run || run.result) return;
    run.result = result;
    observer.disconnect();
    timers.forEach(clearTimeout);
  };
  const firstCall = () => {
    const calls = window.__ledgrinCalls();
    const sent = calls.pending.concat(calls.settled).map((c) => c.sentMs).filter((t) => t >= start);
    return sent.length ? Math.min(...sent) - start : null;
  };
  const check = () => {
    if (seen || run.result || !(${done})) return;
    seen = true;
    const dom = performance.now() - start;
    // The frame's own drawing (style, layout, paint) follows its animation
    // callbacks; a message posted from one is handled after it.
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => finish({ dom, shown: performance.now() - start, firstCall: firstCall() });
      channel.port2.postMessage(null);
    });
  };
  const poll = () => {
    if (run.result) return;
    check();
    requestAnimationFrame(poll);
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
  timers.push(setTimeout(() => {
    if (${notBuilt}) finish({ notBuilt: true });
  }, ${NOT_BUILT_MS}));
  timers.push(setTimeout(() => finish({ timedOut: true, text: document.body.innerText.slice(0, 300) }), ${TIME_LIMIT_MS}));
  const start = performance.now();
  ${act};
  check();
  requestAnimationFrame(poll);`;

const pageMain = (id) => `document.querySelector('[data-testid="page-${id}"]')`;
const pageShown = (page) => `(${pageMain(page.id)} && ((main) => ${page.ready})(${pageMain(page.id)}))`;
const visit = (page) =>
  watch({
    done: pageShown(page),
    act: `document.querySelector('[data-testid="nav-${page.id}"]').click()`,
    notBuilt: `(${pageMain(page.id)}?.childElementCount === 0)`,
  });
const atRest = `window.__ledgrinCalls().pending.length === 0`;
const front = (screen) => `document.querySelector('[data-testid="front-${screen}"]')`;
const editorShown = (screen) => `(${front(screen)} && !${front(screen)}.textContent.includes('Laden...') && ${atRest})`;
const inMain = (page, expression) => `((main) => ${expression})(${pageMain(page)})`;
const buttonIn = (screen, label) => `[...${front(screen)}.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(label)})`;
const designSaved = `[...${front(DESIGN)}.querySelectorAll('[role="status"]')].some((s) => s.textContent.trim() === 'Opgeslagen')`;

const user = makeUser();
const dataDir = path.join(user.home, 'Administratie');
console.log(execFileSync(tool, [dataDir, user.configDir, size]).toString().trim());
console.log(`${runs} runs of each, all in one program start; load average at the start ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);

const session = await startDriven(user);
const { driver, pid } = session;
const result = (what) => waitFor(what, () => driver.executeScript('return window.__pageBench.result'), TIME_LIMIT_MS + 5000);
const until = (what, expression) => waitFor(what, () => driver.executeScript(`return Boolean(${expression})`));
const memory = () => pssKiB(descendants(pid));

async function goTo(page) {
  await driver.executeScript(visit(page));
  return result(`page ${page.id}`);
}

// Times in ms per figure: the first one after the start apart from the later ones.
const figures = new Map();
const note = (name, r) => {
  if (!figures.has(name)) figures.set(name, { times: [], firstCalls: [], note: null });
  const f = figures.get(name);
  if (r.notBuilt) f.note = 'skipped: the page is not built yet';
  else if (r.timedOut) f.note = `stopped: nothing shown within ${TIME_LIMIT_MS / 1000} s; the window shows ${JSON.stringify(r.text)}`;
  else {
    f.times.push(r.shown);
    f.firstCalls.push(r.firstCall);
  }
};
const skipped = (name) => figures.get(name)?.note;
const loads = {};
let memoryAfterStart;
let memoryAfterVisits;
let memoryAtRest;
let memoryAtRestWithoutLists;
try {
  await byTestId(driver, 'page-dashboard', 30000);
  await sleep(2000); // the first dashboard and the reminders settle
  memoryAfterStart = memory();

  loads.pages = os.loadavg()[0];
  for (let i = 0; i < runs; i++) {
    for (const page of PAGES) {
      if (skipped(page.id)) continue;
      await goTo(BY_ID.get(page.rest ?? REST));
      await sleep(300);
      await driver.executeScript(visit(page));
      note(page.id, await result(page.id));
    }
  }

  loads.editors = os.loadavg()[0];
  for (let i = 0; i < runs; i++) {
    for (const editor of EDITORS) {
      if (skipped(editor.screen)) continue;
      const page = BY_ID.get(editor.page);
      await goTo(BY_ID.get(REST));
      await goTo(page);
      if (editor.setup) {
        await driver.executeScript(watch({ done: inMain(page.id, editor.setup.ready), act: `${inMain(page.id, editor.setup.click)}.click()` }));
        note(`${editor.page}: credit-notes tab`, await result('the credit-notes tab'));
      }
      await until('the page at rest', atRest);
      await sleep(300);
      await driver.executeScript(watch({ done: editorShown(editor.screen), act: `${inMain(page.id, editor.row)}.click()` }));
      note(editor.screen, await result(editor.screen));
      await driver.executeScript(`${front(editor.screen)}.querySelector('button[aria-label="Terug"]').click()`);
      await until(`${editor.screen} closed`, `!${front(editor.screen)}`);
    }
  }

  // Each round as the later opens above, with the design saved between the
  // list and the click; its figures stand beside the invoice editor's.
  loads.afterDesignSave = os.loadavg()[0];
  const invoiceRow = EDITORS.find((e) => e.screen === 'invoice_editor').row;
  for (let i = 0; i < runs && !skipped('invoice_editor'); i++) {
    await goTo(BY_ID.get(REST));
    await goTo(BY_ID.get('invoices'));
    await until('the page at rest', atRest);
    await driver.executeScript(`[...${pageMain('invoices')}.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Opmaak').click()`);
    await until('the design screen', `${front(DESIGN)} && ${buttonIn(DESIGN, 'Opslaan')} && ${atRest}`);
    await driver.executeScript(`${buttonIn(DESIGN, 'Opslaan')}.click()`);
    await until('the design saved', `${designSaved} && ${atRest}`);
    await driver.executeScript(`${front(DESIGN)}.querySelector('button[aria-label="Terug"]').click()`);
    await until('the design screen closed', `!${front(DESIGN)} && ${atRest}`);
    await sleep(300);
    await driver.executeScript(watch({ done: editorShown('invoice_editor'), act: `${inMain('invoices', invoiceRow)}.click()` }));
    note(AFTER_DESIGN_SAVE, await result(AFTER_DESIGN_SAVE));
    await driver.executeScript(`${front('invoice_editor')}.querySelector('button[aria-label="Terug"]').click()`);
    await until('invoice_editor closed', `!${front('invoice_editor')}`);
  }

  // Typed as the browser does: the field's value set, then its input event.
  loads.search = os.loadavg()[0];
  const invoices = BY_ID.get('invoices');
  await goTo(BY_ID.get(REST));
  await goTo(invoices);
  await driver.executeScript(`${inMain('invoices', CREDIT_TAB)}.click()`);
  await until('the credit notes', inMain('invoices', CREDIT_ROWS));
  const field = `${pageMain('invoices')}.querySelector('[data-search-input]')`;
  const type = (text) => `(() => {
    const input = ${field};
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, ${JSON.stringify(text)});
    input.dispatchEvent(new Event('input', { bubbles: true }));
  })()`;
  const rowCount = `${pageMain('invoices')}.querySelectorAll('[data-testid="credit-note-row"]').length`;
  // A round untimed first, for the number of rows each text shows: a key is
  // shown once the list holds that many.
  const rowsFor = new Map();
  for (const text of SEARCH_KEYS) {
    await driver.executeScript(type(text));
    await sleep(1000);
    rowsFor.set(text, await driver.executeScript(`return ${rowCount}`));
  }
  for (let i = 0; i < runs; i++) {
    for (const text of SEARCH_KEYS) {
      await sleep(100);
      await driver.executeScript(watch({ done: `${rowCount} === ${rowsFor.get(text)}`, act: type(text) }));
      const r = await result('a search key');
      note('credit-note search key', r);
      note(`search ${JSON.stringify(text)}: ${rowsFor.get(text)} rows`, r);
    }
  }

  memoryAfterVisits = memory();
  loads.rest = os.loadavg()[0];
  await sleep(REST_AFTER_VISITS_MS);
  memoryAtRest = memory();
  // The same on a page that holds no list: the difference is what the
  // shown lists keep.
  await goTo(BY_ID.get(REST));
  await sleep(REST_AFTER_VISITS_MS);
  memoryAtRestWithoutLists = memory();
} finally {
  await session.stop();
  user.remove();
}

const ms = (x) => (x === undefined || x === null ? '-' : x.toFixed(0));
const row = (cells, widths) => cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[0]) : String(c).padStart(widths[i]))).join(' ');
const widths = [34, 7, 8, 7, 7, 7, 7, 10];
const table = (title, names, load, target = () => null) => {
  console.log(`\n${title} (load average ${load.toFixed(1)} as it began)`);
  console.log(row(['', 'first', 'later:', 'median', 'min', 'max', 'ratio', 'target'], widths));
  for (const name of names) {
    const f = figures.get(name);
    if (!f || f.times.length === 0) {
      console.log(`${name.padEnd(widths[0])} ${f?.note ?? 'not measured'}`);
      continue;
    }
    const [first, ...later] = f.times;
    const m = later.length ? median(later) : null;
    const goal = target(name);
    const verdict = goal === null ? '-' : `${goal}${(m ?? first) < goal ? '' : ' OVER'}`;
    const ratio = m ? (first / m).toFixed(2) : '-';
    console.log(
      row([name, ms(first), '', ms(m), later.length ? ms(Math.min(...later)) : '-', later.length ? ms(Math.max(...later)) : '-', ratio, verdict], widths) +
        (f.note ? `  (${f.note})` : ''),
    );
  }
};
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const memoryLine = (what, m) =>
  console.log(`  ${what}: ${mib(m.total)} (${Object.entries(m.byName).map(([name, kib]) => `${name} ${mib(kib)}`).join(', ')}; private ${mib(m.privateTotal)})`);

console.log(`\ndata: ${size}; times in ms from the click to the end of the frame that shows it`);
table('pages: first visit after the start, and the later visits', PAGES.map((p) => p.id), loads.pages, (id) => BY_ID.get(id).target);
table('editors: first open after the start, and the later opens', EDITORS.map((e) => e.screen), loads.editors);
const firstCalls = EDITORS.map((e) => figures.get(e.screen)).filter((f) => f && f.firstCalls.length > 1);
if (firstCalls.length) {
  console.log('  first command sent after the click, first open / later median:');
  for (const e of EDITORS) {
    const f = figures.get(e.screen);
    if (!f || f.firstCalls.length < 2) continue;
    const [first, ...later] = f.firstCalls;
    console.log(`    ${e.screen.padEnd(22)} ${ms(first)} / ${ms(median(later.filter((x) => x !== null)))}`);
  }
}
// Every one of these opens is a later one: its median beside the invoice editor's later opens.
table('the invoice editor after a design save, from the list as it stood', [AFTER_DESIGN_SAVE], loads.afterDesignSave);
const fresh = figures.get('invoice_editor');
const saved = figures.get(AFTER_DESIGN_SAVE);
if (fresh?.times.length > 1 && saved?.times.length) {
  const ratio = median(saved.times) / median(fresh.times.slice(1));
  console.log(`  median of all ${saved.times.length} after a design save / median of the later fresh opens: ${ratio.toFixed(2)}, target 1.2${ratio <= 1.2 ? '' : ' OVER'}`);
}
table('the credit notes', ['invoices: credit-notes tab'], loads.editors);
const keys = figures.get('credit-note search key');
if (keys?.times.length) {
  const m = median(keys.times);
  console.log(`search key (load average ${loads.search.toFixed(1)} as it began): median ${ms(m)} of ${keys.times.length} keys, target 100${m < 100 ? '' : ' OVER'}; by the text typed:`);
} else console.log(`search key: ${keys?.note ?? 'not measured'}`);
for (const [name, f] of figures)
  if (name.startsWith('search ')) console.log(`  ${name.padEnd(32)} median ${ms(median(f.times))}, min ${ms(Math.min(...f.times))}, max ${ms(Math.max(...f.times))}`);
console.log(`\nmemory, every process's PSS summed (load average ${loads.rest.toFixed(1)} after the visits):`);
memoryLine('after the start', memoryAfterStart);
memoryLine('after visiting every page and editor', memoryAfterVisits);
memoryLine(`at rest, ${REST_AFTER_VISITS_MS / 1000} s later, on the credit notes`, memoryAtRest);
memoryLine(`at rest on the ${REST} page, ${REST_AFTER_VISITS_MS / 1000} s after going there`, memoryAtRestWithoutLists);
