import { afterEach, describe, expect, it, vi } from 'vitest';
import { invokeCommand } from './bridge';
import { pageIdle } from './idle';

// Frames by hand: each `frame()` runs the frame callbacks asked for so far.
function frames() {
  let asked: FrameRequestCallback[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    asked.push(callback);
    return asked.length;
  });
  return {
    asked: () => asked.length,
    async frame() {
      const now = asked;
      asked = [];
      now.forEach((callback) => callback(0));
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
  };
}

// A bridge whose one command is answered only when the test says so.
function bridgeWithOneWaitingCommand() {
  let answer = () => {};
  vi.stubGlobal('window', {
    __ledgrin: {
      invoke: () => new Promise<void>((resolve) => (answer = resolve)),
      listen: () => Promise.resolve(() => {}),
    },
  });
  void invokeCommand('get_invoices');
  return () => answer();
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the page idle', () => {
  it('comes only once no command waits for its answer', async () => {
    const clock = frames();
    const answer = bridgeWithOneWaitingCommand();
    let idle: boolean | undefined;
    void pageIdle().then((result) => (idle = result));
    await clock.frame();
    await clock.frame();
    expect(idle).toBeUndefined();
    answer();
    await clock.frame();
    expect(idle).toBe(true);
  });

  it('is given up once stopped: it resolves with false and asks for no further frame', async () => {
    const clock = frames();
    const answer = bridgeWithOneWaitingCommand();
    const stop = new AbortController();
    let idle: boolean | undefined;
    void pageIdle(stop.signal).then((result) => (idle = result));
    await clock.frame();
    stop.abort();
    await clock.frame();
    expect(idle).toBe(false);
    expect(clock.asked()).toBe(0);
    answer();
  });
});
