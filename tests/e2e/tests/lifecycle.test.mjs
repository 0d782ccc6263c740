// The program as a user starts it: one running copy, and the close request.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isAlive, logLines, makeUser, pressKeys, startPlain, waitFor } from '../lib/harness.mjs';

const started = (user) => waitFor('the start', () => user.log().includes('Database not initialized - onboarding required'));

test('a second start leaves the running copy in charge and ends at once', async () => {
  const user = makeUser();
  const first = startPlain(user);
  try {
    await started(user);
    const second = startPlain(user);
    const status = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r('still running'), 5000))]);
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
    const asked = Date.now();
    pressKeys(run.child.pid, 'ctrl+w');
    const status = await Promise.race([run.exited, new Promise((r) => setTimeout(() => r('still running'), 5000))]);
    assert.deepEqual(status, { code: 0, signal: null }, run.stderr());
    assert.ok(Date.now() - asked < 5000);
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
    pressKeys(run.child.pid, 'ctrl+q');
    const status = await Promise.race([run.exited, new Promise((r) => setTimeout(() => r('still running'), 5000))]);
    assert.deepEqual(status, { code: 0, signal: null }, run.stderr());
  } finally {
    if (isAlive(run.child.pid)) run.child.kill();
    user.remove();
  }
});
