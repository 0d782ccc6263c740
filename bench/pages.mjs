// Page benchmark in the real window, on the ten-year data set: for each page,
// the time from the sidebar click to the page showing its figures (a list: its
// first rows), median of several runs. The click and the watch both run in the
// page, so WebDriver's own round trips do not count; "shown" is the first
// animation frame after the figures are in the document. One program start
// serves every page, as in use: each round visits the pages in turn, and
// before each visit the window rests on the settings page, so every visit
// mounts the page afresh (no page keeps its figures between visits).
//   node bench/pages.mjs <page_data tool> [runs]   (bench/pages runs it under Xvfb)
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { byTestId, makeUser, sleep, startDriven, waitFor } from '../tests/e2e/lib/harness.mjs';

const [tool, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 7);

// When a page shows what it is for; `main` is the page's own element.
const LIST_ROWS = `/Toont \\d+–\\d+ van \\d+/.test(main.textContent) || main.querySelectorAll('tbody tr').length > 0`;
const PAGES = [
  { id: 'dashboard', target: 300, ready: `main.textContent.includes('Openstaande Facturen') && main.querySelectorAll('.recharts-area-curve').length === 2 && ![...main.querySelectorAll('span')].some((s) => s.textContent === '...')` },
  { id: 'businesses', target: 300, ready: LIST_ROWS },
  { id: 'offertes', target: 300, ready: LIST_ROWS },
  { id: 'invoices', target: 300, ready: LIST_ROWS },
  { id: 'expenses', target: 300, ready: LIST_ROWS },
  { id: 'vat', target: 1000, ready: `main.textContent.includes('Rubriek 5 — Resultaat')` },
  { id: 'reports', target: null, ready: `main.textContent.includes('Totale Uitgaven') && !main.textContent.includes('Laden...') && main.querySelectorAll('.recharts-surface').length >= 1` },
];
const REST = 'settings';
const NOT_BUILT_MS = 1500;
const TIME_LIMIT_MS = 20000;

// Clicks the sidebar item and watches the page in the same script.
const measure = (page) => `
  const ready = (main) => ${page.ready};
  // This run's own slot: a later run replaces it, so this run's timers and
  // frames, should they fire then, can't write that run's result.
  const run = { result: null };
  window.__pageBench = run;
  const timers = [];
  const finish = (result) => {
    if (window.__pageBench !== run || run.result) return;
    run.result = result;
    observer.disconnect();
    timers.forEach(clearTimeout);
  };
  const check = () => {
    if (run.result) return;
    const main = document.querySelector('[data-testid="page-${page.id}"]');
    if (!main || !ready(main)) return;
    const dom = performance.now() - start;
    requestAnimationFrame(() => finish({ dom, shown: performance.now() - start }));
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  timers.push(setTimeout(() => {
    const main = document.querySelector('[data-testid="page-${page.id}"]');
    if (main && main.childElementCount === 0) finish({ notBuilt: true });
  }, ${NOT_BUILT_MS}));
  timers.push(setTimeout(() => {
    const main = document.querySelector('[data-testid="page-${page.id}"]');
    finish({ timedOut: true, text: (main || document.body).innerText.slice(0, 300) });
  }, ${TIME_LIMIT_MS}));
  const start = performance.now();
  document.querySelector('[data-testid="nav-${page.id}"]').click();
  check();`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const user = makeUser();
const dataDir = path.join(user.home, 'Administratie');
console.log(execFileSync(tool, [dataDir, user.configDir]).toString().trim());
console.log(`${runs} runs per page, all pages in one program start`);
const shown = new Map(PAGES.map((p) => [p.id, []]));
const dom = new Map(PAGES.map((p) => [p.id, []]));
const skipped = new Map();
const session = await startDriven(user);
const { driver } = session;
try {
  await byTestId(driver, 'page-dashboard', 30000);
  await sleep(2000); // the first dashboard and the reminders settle
  for (let i = 0; i < runs; i++) {
    for (const page of PAGES) {
      if (skipped.has(page.id)) continue;
      await (await byTestId(driver, `nav-${REST}`)).click();
      await byTestId(driver, `page-${REST}`);
      await sleep(300);
      await driver.executeScript(measure(page));
      const result = await waitFor(page.id, () => driver.executeScript('return window.__pageBench.result'), TIME_LIMIT_MS + 5000);
      if (result.notBuilt) skipped.set(page.id, 'skipped: the page is not built yet');
      else if (result.timedOut)
        skipped.set(page.id, `stopped after ${i} runs: nothing shown within ${TIME_LIMIT_MS / 1000} s; the page shows ${JSON.stringify(result.text)}`);
      else {
        shown.get(page.id).push(result.shown);
        dom.get(page.id).push(result.dom);
      }
    }
  }
} finally {
  await session.stop();
  user.remove();
}
console.log(`${'page'.padEnd(12)} ${'median ms'.padStart(10)} ${'min'.padStart(7)} ${'max'.padStart(7)} ${'in DOM'.padStart(8)} ${'target'.padStart(7)}`);
for (const page of PAGES) {
  const times = shown.get(page.id);
  const note = skipped.get(page.id);
  if (times.length === 0) {
    console.log(`${page.id.padEnd(12)} ${note}`);
    continue;
  }
  const m = median(times);
  const verdict = page.target === null ? '-' : `${page.target}${m < page.target ? '' : ' OVER'}`;
  console.log(
    `${page.id.padEnd(12)} ${m.toFixed(0).padStart(10)} ${Math.min(...times).toFixed(0).padStart(7)} ${Math.max(...times).toFixed(0).padStart(7)} ${median(dom.get(page.id)).toFixed(0).padStart(8)} ${verdict.padStart(7)}${note ? `  (${note})` : ''}`,
  );
}
