// One fresh start per run, through WebKitWebDriver (which starts the
// program with --automation). The bridge marks its first answered call
// with performance.mark('ledgrin:first-answer'); the page's clock origin
// plus that mark, against the process start time from /proc, gives the
// start-up time. The bench also sends one call of its own at once, so a
// page that calls nothing on its own (the placeholder) is measured too.
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import { invoke, makeUser, sleep, startDriven, waitFor } from '../tests/e2e/lib/harness.mjs';

const runs = Number(process.argv[2] || 7);
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
// The boot time to 10 ms (btime in /proc/stat is whole seconds only).
const bootTime = Date.now() / 1000 - Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);

function startedAtMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (bootTime + Number(fields[19]) / ticks) * 1000;
}

function descendants(pid) {
  const all = [];
  const byParent = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const walk = (p) => {
    all.push(p);
    for (const c of byParent.get(p) || []) walk(c);
  };
  walk(pid);
  return all;
}

// Peak resident size per process, by name (shared libraries count in each).
function peaksKiB(pids) {
  const byName = {};
  for (const pid of pids) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const m = /^VmHWM:\s+(\d+) kB$/m.exec(status);
      const name = /^Name:\s+(.*)$/m.exec(status)[1];
      if (m) byName[name] = (byName[name] || 0) + Number(m[1]);
    } catch {
      // gone meanwhile
    }
  }
  return byName;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const times = [];
const peaks = [];
let page = '';
let breakdown = {};
for (let i = 0; i < runs; i++) {
  const user = makeUser();
  const session = await startDriven(user);
  const { driver, pid } = session;
  const start = startedAtMs(pid);
  await invoke(driver, 'check_onboarding');
  const answeredAt = await waitFor('the first answer', () =>
    driver.executeScript(`const m = performance.getEntriesByName('ledgrin:first-answer')[0];
                          return m ? performance.timeOrigin + m.startTime : null;`),
  );
  page = await driver.getTitle();
  await sleep(1500); // let the page settle before reading the peaks
  const byName = peaksKiB(descendants(pid));
  const peak = Object.values(byName).reduce((a, b) => a + b, 0);
  breakdown = byName;
  await session.stop();
  user.remove();
  times.push(answeredAt - start);
  peaks.push(peak);
  console.log(`run ${i + 1}: first answer ${(answeredAt - start).toFixed(0)} ms after process start, peak ${(peak / 1024).toFixed(1)} MiB`);
}
console.log(`page: "${page}"; ${runs} runs; process start resolution ${(1000 / ticks).toFixed(0)} ms`);
console.log(`median time to first answered command: ${median(times).toFixed(0)} ms (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);
console.log(
  `last run by process: ${Object.entries(breakdown)
    .map(([name, kib]) => `${name} ${(kib / 1024).toFixed(1)} MiB`)
    .join(', ')}`,
);
console.log(`median peak memory (sum of the processes' peak RSS): ${(median(peaks) / 1024).toFixed(1)} MiB (max ${(Math.max(...peaks) / 1024).toFixed(1)})`);
