// The program as a user starts it: one running copy, and the close request.
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { exitStatus, isAlive, logLines, makeUser, pageProcessOf, pressKeys, startPlain, startRecorder, waitFor, waitLimitMs } from '../lib/harness.mjs';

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
