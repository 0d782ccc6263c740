// A start while the last copy is still ending, as a user who quits and
// starts again at once does: it shows a window of its own, that stays, with
// the lock file alone and with a session bus. The site is silent, so the old
// copy's update check still waits for its answer as it ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  exitStatus, isAlive, logLines, makeUser, pressKeys, startPlain, startSessionBus, startSilent, waitFor, waitLimitMs, windowShown,
} from '../lib/harness.mjs';

const starts = (user) => logLines(user.log()).filter((l) => l === '[INFO] Application started').length;

for (const bus of [false, true]) {
  for (const [keys, what] of [
    ['ctrl+q', 'Quit'],
    ['ctrl+w', 'the close request'],
  ]) {
    test(`a start during the end after ${what} ${bus ? 'with' : 'without'} a session bus opens its own window, that stays`, async () => {
      const user = makeUser();
      const site = await startSilent();
      user.env.LEDGRIN_SITE_URL = site.url;
      const session = bus ? await startSessionBus() : null;
      if (session) user.env.DBUS_SESSION_BUS_ADDRESS = session.address;
      const first = startPlain(user);
      let second;
      try {
        await waitFor('the first window', () => windowShown(first.child.pid));
        await waitFor("the first copy's update check", () => site.requests.length > 0);
        await pressKeys(first.child.pid, keys);
        await waitFor('the first window hidden', () => !windowShown(first.child.pid));

        second = startPlain(user);
        await waitFor('the second window', () => windowShown(second.child.pid));
        assert.ok(!windowShown(first.child.pid), 'the ending copy showed its window again');
        assert.deepEqual(await exitStatus(first, waitLimitMs), { code: 0, signal: null }, first.stderr());
        assert.ok(isAlive(second.child.pid), second.stderr());
        assert.ok(windowShown(second.child.pid));
        assert.equal(starts(user), 2);
      } finally {
        for (const run of [first, second]) if (run && isAlive(run.child.pid)) run.child.kill('SIGKILL');
        await session?.stop();
        await site.close();
        user.remove();
      }
    });
  }
}

// A copy that holds the lock past the bound and answers nothing (its loop
// gone): the start waits to the bound, says so and ends with status 1, and
// while its message shows a further start, as the message invites, hands it
// nothing over the session bus: that one waits and gives up on its own, and
// the one whose message shows never opens a window or the database. A
// signal then ends it with status 0.
test('a start that gives up on a copy still ending never becomes the running copy', async () => {
  const user = makeUser();
  const session = await startSessionBus();
  user.env.DBUS_SESSION_BUS_ADDRESS = session.address;
  fs.mkdirSync(user.configDir, { recursive: true });
  const holder = spawn('flock', [path.join(user.configDir, 'instance.lock'), 'sleep', '600'], { stdio: 'ignore' });
  const message = 'Ledgrin wordt nog afgesloten. Probeer het over een ogenblik opnieuw.';
  let giving, later;
  try {
    await waitFor('the lock held', () => {
      try {
        execFileSync('flock', ['--nonblock', path.join(user.configDir, 'instance.lock'), 'true']);
        return false;
      } catch {
        return true;
      }
    });
    // Its message is the real dialog, not one answered from a file.
    const { LEDGRIN_DIALOG_ANSWERS, ...withDialog } = user.env;
    giving = startPlain({ ...user, env: withDialog });
    await waitFor('the message of the start that gives up', () => giving.stderr().includes(message), 60_000);
    await waitFor('the message shown', () => windowShown(giving.child.pid));

    later = startPlain(user);
    assert.deepEqual(await exitStatus(later, 60_000), { code: 1, signal: null }, later.stderr());
    assert.ok(later.stderr().includes(message), later.stderr());

    assert.ok(isAlive(giving.child.pid), 'the message went without an answer');
    assert.equal(starts(user), 0, 'a start that gave up opened the window and the database');
    giving.child.kill('SIGTERM');
    assert.deepEqual(await exitStatus(giving, waitLimitMs), { code: 0, signal: null }, giving.stderr());
  } finally {
    for (const run of [giving, later]) if (run && isAlive(run.child.pid)) run.child.kill('SIGKILL');
    holder.kill('SIGKILL');
    await session.stop();
    user.remove();
  }
});
