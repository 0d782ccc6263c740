// One fresh start per run, through WebKitWebDriver (which starts the
// program with --automation). The bridge marks its first answered call
// with performance.mark('ledgrin:first-answer'); the page's clock origin
// plus that mark, against the process start time from /proc, gives the
// start-up time. The bench also sends one call of its own at once, so a
// page that calls nothing on its own (the placeholder) is measured too.
// Each round starts both programs, in turns of alternating order, so a
// change in the machine's load falls on both.
import fs from 'node:fs';
import os from 'node:os';
import { execFileSync } from 'node:child_process';
import { binary, invoke, makeUser, sleep, startDriven, waitFor } from '../tests/e2e/lib/harness.mjs';
import { descendants, median, peaksKiB, pssKiB } from './processes.mjs';

const runs = Number(process.argv[2] || 7);
const programs = [
  { name: 'this build', binary },
  { name: process.env.LEDGRIN_OTHER_NAME, binary: process.env.LEDGRIN_OTHER_BINARY },
];
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
// The boot time to 10 ms (btime in /proc/stat is whole seconds only).
const bootTime = Date.now() / 1000 - Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);

function startedAtMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (bootTime + Number(fields[19]) / ticks) * 1000;
}

// The scripts the page loads before anything else (its module script and
// what it preloads), by path with their size in bytes, as the program serves them.
const firstScripts = (driver) =>
  driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const urls = [...document.querySelectorAll('script[type="module"][src], link[rel="modulepreload"]')].map((e) => e.src || e.href);
    Promise.all(urls.map((u) => fetch(u).then((r) => r.arrayBuffer()).then((b) => [new URL(u).pathname, b.byteLength])))
      .then(done, (e) => done(String(e)));`);

async function measure(program) {
  const user = makeUser();
  const session = await startDriven(user, { program: program.binary });
  const { driver, pid } = session;
  const start = startedAtMs(pid);
  await invoke(driver, 'check_onboarding');
  const answeredAt = await waitFor('the first answer', () =>
    driver.executeScript(`const m = performance.getEntriesByName('ledgrin:first-answer')[0];
                          return m ? performance.timeOrigin + m.startTime : null;`),
  );
  const page = await driver.getTitle();
  await sleep(1500); // let the page settle before reading the peaks
  const pids = descendants(pid);
  const byName = peaksKiB(pids);
  const pss = pssKiB(pids).total;
  const scripts = await firstScripts(driver);
  await session.stop();
  user.remove();
  return { time: answeredAt - start, peak: Object.values(byName).reduce((a, b) => a + b, 0), pss, byName, page, scripts };
}

const results = programs.map(() => []);
for (let round = 0; round < runs; round++) {
  const order = round % 2 ? [1, 0] : [0, 1];
  for (const i of order) results[i].push(await measure(programs[i]));
  const line = programs.map((p, i) => {
    const r = results[i][round];
    return `${p.name} ${r.time.toFixed(0)} ms (peak ${(r.peak / 1024).toFixed(1)} MiB)`;
  });
  console.log(`round ${round + 1}: first answer after process start: ${line.join(', ')}; load ${os.loadavg()[0].toFixed(1)}`);
}

const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
const medians = results.map((rs) => median(rs.map((r) => r.time)));
console.log(`${runs} rounds; process start resolution ${(1000 / ticks).toFixed(0)} ms; load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
programs.forEach((p, i) => {
  const rs = results[i];
  const last = rs[rs.length - 1];
  const times = rs.map((r) => r.time);
  const scripts = Array.isArray(last.scripts) ? last.scripts : [];
  console.log(`${p.name}: page "${last.page}"`);
  console.log(`  median time to first answered command: ${medians[i].toFixed(0)} ms (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);
  console.log(
    `  first script: ${scripts.length ? `${kB(scripts.reduce((a, [, size]) => a + size, 0))} (${scripts.map(([path, size]) => `${path} ${kB(size)}`).join(', ')})` : `none${typeof last.scripts === 'string' ? ` (${last.scripts})` : ''}`}`,
  );
  console.log(
    `  last run by process: ${Object.entries(last.byName)
      .map(([name, kib]) => `${name} ${(kib / 1024).toFixed(1)} MiB`)
      .join(', ')}`,
  );
  console.log(`  median memory after start (sum of the processes' PSS): ${(median(rs.map((r) => r.pss)) / 1024).toFixed(1)} MiB`);
  const peaks = rs.map((r) => r.peak);
  console.log(`  median peak memory (sum of the processes' peak RSS): ${(median(peaks) / 1024).toFixed(1)} MiB (max ${(Math.max(...peaks) / 1024).toFixed(1)})`);
});
console.log(`ratio of the medians, ${programs[0].name} / ${programs[1].name}: ${(medians[0] / medians[1]).toFixed(3)}`);
