// The harness's real presses answer once the page has had them, also when the
// page is busy as it gets them: a test reads only after its press.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { byTestId, clickAt, onboardedProgram, pressKeys, typeKeys } from '../lib/harness.mjs';

describe('a real press into a busy page', () => {
  const program = onboardedProgram();
  const driver = () => program.session.driver;

  // The page busy for 0.7 s in the next `type` handler of `target` (the
  // window if none), and what it has had counted anew from then on.
  const busyOnce = (type, target = null) =>
    driver().executeScript(
      `window.__had = { clicks: 0, keys: 0, events: 0 };
       (arguments[1] ?? window).addEventListener(arguments[0], () => {
         const end = performance.now() + 700;
         while (performance.now() < end);
       }, { capture: true, once: true });`,
      type,
      target,
    );
  const had = () => driver().executeScript('return window.__had');

  test('clickAt answers once the page has had the click, after 0.7 s in a mouseover handler', async () => {
    const heading = await (await byTestId(driver(), 'page-dashboard')).findElement(By.css('h1'));
    await driver().executeScript("arguments[0].addEventListener('click', () => window.__had.clicks++)", heading);
    for (let n = 1; n <= 3; n++) {
      await busyOnce('mouseover', heading);
      await clickAt(driver(), program.session.pid, heading);
      assert.equal((await had()).clicks, 1, `try ${n}`);
    }
  });

  test('pressKeys and typeKeys answer once the page has had the keys, after 0.7 s in a keydown handler', async () => {
    await driver().executeScript(
      `const field = document.createElement('input');
       field.id = 'harness-field';
       document.body.appendChild(field);
       field.addEventListener('keydown', () => window.__had.keys++);
       field.focus();`,
    );
    for (const [press, keys, value] of [
      [() => pressKeys(program.session.pid, 'x'), 1, 'x'],
      [() => typeKeys(program.session.pid, 'yz'), 2, 'xyz'],
      [() => pressKeys(program.session.pid, 'BackSpace', 'BackSpace'), 2, 'x'],
    ]) {
      await busyOnce('keydown');
      await press();
      const seen = await driver().executeScript("return { ...window.__had, value: document.getElementById('harness-field').value }");
      assert.deepEqual(seen, { clicks: 0, keys, events: 0, value });
    }
  });

  test('a menu key answers once the page has had its menu event, after 0.7 s in a keydown handler', async () => {
    await driver().executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__ledgrin.listen('menu:toggle_theme', () => window.__had.events++).then(() => done());`);
    for (let n = 1; n <= 3; n++) {
      await busyOnce('keydown');
      await pressKeys(program.session.pid, 'ctrl+shift+d');
      assert.equal((await had()).events, 1, `try ${n}`);
    }
  });
});
