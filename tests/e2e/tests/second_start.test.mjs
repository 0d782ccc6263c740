// A start while the last copy is still ending, as a user who quits and
// starts again at once does: it shows a window of its own, that stays, with
// the lock file alone and with a session bus. The site is silent, so the old
// copy's update check still waits for its answer as it ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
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
