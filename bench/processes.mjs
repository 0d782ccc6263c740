// The program's processes as the benchmarks read them from /proc: the
// program and every process below it (its web and network processes).
import fs from 'node:fs';

export function descendants(pid) {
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
export function peaksKiB(pids) {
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

// Proportional set size now, per process name and summed: shared pages are
// split between the processes that map them, so the sum is the memory the
// program really takes (peak RSS counts each shared library once per process).
// The split counts every process of the machine that maps them, another
// program's web process too; `privateTotal` (pages no other process maps) does not move with those.
export function pssKiB(pids) {
  const byName = {};
  let total = 0;
  let privateTotal = 0;
  const field = (rollup, name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB$`, 'm').exec(rollup)?.[1] ?? 0);
  for (const pid of pids) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const name = /^Name:\s+(.*)$/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1];
      const pss = field(rollup, 'Pss');
      total += pss;
      privateTotal += field(rollup, 'Private_Clean') + field(rollup, 'Private_Dirty');
      byName[name] = (byName[name] || 0) + pss;
    } catch {
      // gone meanwhile
    }
  }
  return { total, privateTotal, byName };
}

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
