// Page benchmark in the real window, on the ten-year data set: for each page,
// the time from the sidebar click to the page showing its figures (a list: its
// first rows), median of several runs. The click and the watch both run in the
// page, so WebDriver's own round trips do not count; "shown" is the first
// animation frame after the figures are in the document. Between runs the
// window rests on the settings page, so every visit mounts the page afresh.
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
  window.__pageBench = null;
  const finish = (result) => { if (!window.__pageBench) { window.__pageBench = result; observer.disconnect(); } };
  const check = () => {
    if (window.__pageBench) return;
    const main = document.querySelector('[data-testid="page-${page.id}"]');
    if (!main || !ready(main)) return;
    const dom = performance.now() - start;
    requestAnimationFrame(() => finish({ dom, shown: performance.now() - start }));
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  setTimeout(() => {
    const main = document.querySelector('[data-testid="page-${page.id}"]');
    if (main && main.childElementCount === 0) finish({ notBuilt: true });
  }, ${NOT_BUILT_MS});
  setTimeout(() => {
    const main = document.querySelector('[data-testid="page-${page.id}"]');
    finish({ timedOut: true, text: (main || document.body).innerText.slice(0, 300) });
  }, ${TIME_LIMIT_MS});
  const start = performance.now();
  document.querySelector('[data-testid="nav-${page.id}"]').click();
  check();`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// One program start per page, on the same data folder: a page's figures do
// not depend on what an earlier page left behind in the window.
const user = makeUser();
const dataDir = path.join(user.home, 'Administratie');
console.log(execFileSync(tool, [dataDir, user.configDir]).toString().trim());
console.log(`${runs} runs per page`);
console.log(`${'page'.padEnd(12)} ${'median ms'.padStart(10)} ${'min'.padStart(7)} ${'max'.padStart(7)} ${'in DOM'.padStart(8)} ${'target'.padStart(7)}`);
try {
  for (const page of PAGES) {
    const session = await startDriven(user);
    const { driver } = session;
    const shown = [];
    const dom = [];
    let skipped = '';
    try {
      await byTestId(driver, 'page-dashboard', 30000);
      await sleep(2000); // the first dashboard and the reminders settle
      for (let i = 0; i < runs && !skipped; i++) {
        await (await byTestId(driver, `nav-${REST}`)).click();
        await byTestId(driver, `page-${REST}`);
        await sleep(300);
        await driver.executeScript(measure(page));
        const result = await waitFor(page.id, () => driver.executeScript('return window.__pageBench'), TIME_LIMIT_MS + 5000);
        if (result.notBuilt) skipped = 'skipped: the page is not built yet';
        else if (result.timedOut) skipped = `stopped after ${i} runs: nothing shown within ${TIME_LIMIT_MS / 1000} s; the page shows ${JSON.stringify(result.text)}`;
        else {
          shown.push(result.shown);
          dom.push(result.dom);
        }
      }
    } finally {
      await session.stop();
    }
    if (shown.length === 0) {
      console.log(`${page.id.padEnd(12)} ${skipped}`);
      continue;
    }
    const m = median(shown);
    const verdict = page.target === null ? '-' : `${page.target}${m < page.target ? '' : ' OVER'}`;
    console.log(
      `${page.id.padEnd(12)} ${m.toFixed(0).padStart(10)} ${Math.min(...shown).toFixed(0).padStart(7)} ${Math.max(...shown).toFixed(0).padStart(7)} ${median(dom).toFixed(0).padStart(8)} ${verdict.padStart(7)}${skipped ? `  (${skipped})` : ''}`,
    );
  }
} finally {
  user.remove();
}
