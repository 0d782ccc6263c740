// Closing the window sends the session's final telemetry batch before the
// process ends; Quit ends it without one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { exitStatus, isAlive, logLines, makeUser, onboard, pressKeys, startDriven, startPlain, startRecorder, waitFor, waitLimitMs } from '../lib/harness.mjs';

// An onboarded program, run as a user starts it against a loopback site,
// ended by these keys once the flush shortly after start has arrived.
async function endAfterFirstBatch(keys) {
  const user = makeUser();
  const server = await startRecorder();
  let run;
  try {
    const setUp = await startDriven(user);
    await onboard(setUp.driver, user).finally(() => setUp.stop());
    user.env.LEDGRIN_SITE_URL = server.url;
    run = startPlain(user);
    const batches = () => server.requests.filter((r) => r.url === '/api/telemetry');
    // By then the page shows the Dashboard.
    await waitFor('the first batch', () => batches().length === 1, 2 * waitLimitMs).catch((e) => {
      throw new Error(`${e.message}; log:\n${user.log()}stderr:\n${run.stderr()}`);
    });
    await pressKeys(run.child.pid, keys);
    const status = await exitStatus(run, waitLimitMs);
    assert.deepEqual(status, { code: 0, signal: null }, run.stderr());
    return { batches: batches(), log: user.log() };
  } finally {
    if (run && isAlive(run.child.pid)) run.child.kill();
    await server.close();
    user.remove();
  }
}

test('closing the window sends the final telemetry batch and the process exits 0', async () => {
  const { batches, log } = await endAfterFirstBatch('ctrl+w');
  assert.equal(batches.length, 2);
  for (const { method, headers } of batches) {
    assert.equal(method, 'POST');
    assert.equal(headers['content-type'], 'application/json');
    assert.match(headers['x-telemetry-key'], /^[0-9a-f]{32}$/);
  }
  const [first, last] = batches.map((r) => JSON.parse(r.body));
  assert.ok(first.events.some((e) => e.type === 'app_start'));
  assert.equal(first.session.ended_at, null);

  // Keys in byte order, sent compact.
  assert.equal(batches[1].body, JSON.stringify(last));
  assert.deepEqual(Object.keys(last), ['events', 'install', 'session', 'usage']);
  assert.deepEqual(Object.keys(last.session), ['app_version', 'duration_minutes', 'ended_at', 'id', 'os_version', 'started_at', 'timezone']);
  assert.deepEqual(last.usage, { invoice_count: 0, offerte_count: 0 });
  assert.deepEqual(last.install, first.install);
  assert.equal(last.session.id, first.session.id);
  assert.equal(last.session.duration_minutes, 0);
  assert.ok(Date.parse(last.session.ended_at) >= Date.parse(last.session.started_at));
  const shown = last.events.at(-1);
  assert.deepEqual([shown.type, shown.name, Object.keys(shown)], ['screen_view', 'dashboard', ['duration_seconds', 'name', 'occurred_at', 'type']]);
  assert.ok(logLines(log).includes(`[INFO] [Telemetry] flush ok (${last.events.length} events, closing)`), log);
});

test('Quit ends the process without a final batch', async () => {
  const { batches, log } = await endAfterFirstBatch('ctrl+q');
  assert.equal(batches.length, 1);
  assert.equal(JSON.parse(batches[0].body).session.ended_at, null);
  assert.ok(!log.includes(', closing)'), log);
});
