// The round trip of the invoice list through the bridge, in the real window
// on the data the native bench left in HOME, beside the native figures.
import fs from 'node:fs';
import path from 'node:path';
import { byTestId, startDriven } from '../tests/e2e/lib/harness.mjs';

const home = process.argv[2];
const figures = JSON.parse(fs.readFileSync(path.join(home, 'list-figures.json'), 'utf8'));
const user = {
  env: {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_STATE_HOME: path.join(home, '.local', 'state'),
    LEDGRIN_SITE_URL: 'http://127.0.0.1:9',
    LEDGRIN_FONT_URL: 'http://127.0.0.1:9',
  },
};
const session = await startDriven(user);
try {
  const { driver } = session;
  await driver.manage().setTimeouts({ script: 120000 });
  await byTestId(driver, 'page-dashboard', 30000);
  // From invoke() to the parsed list in the page, after three warm-up calls.
  const result = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const ms = [];
      let rows = 0;
      for (let i = 0; i < 23; i++) {
        const start = performance.now();
        const list = await window.__ledgrin.invoke('get_invoices');
        if (i >= 3) ms.push(performance.now() - start);
        rows = list.length;
      }
      ms.sort((a, b) => a - b);
      return { median: ms[ms.length >> 1], p95: ms[Math.floor(ms.length * 0.95)], rows };
    })().then(done, (e) => done({ error: String(e) }));`);
  if (result.error) throw new Error(result.error);
  const ratio = figures.text_ms / figures.sqlite_ms;
  const added = result.median / figures.text_ms;
  const row = (name, ms, note) => console.log(`${name.padEnd(44)} ${ms.toFixed(2).padStart(9)} ms  ${note}`);
  console.log(`\ninvoice list, ${figures.rows} rows, ${(figures.bytes / 1e6).toFixed(1)} MB of JSON (medians):`);
  row('get_invoices, full answer text', figures.text_ms, '(target < 30 ms on an idle machine)');
  row('SQLite json_group_array(json_object(...))', figures.sqlite_ms, `ratio ${ratio.toFixed(2)} (target <= 1.00)`);
  row('round trip invoke -> parsed list in the page', result.median,
      `${added.toFixed(2)} x the answer text (target <= 1.50); p95 ${result.p95.toFixed(2)} ms; ${result.rows} rows`);
} finally {
  await session.stop();
}
