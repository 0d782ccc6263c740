// The line buttons of the document editors on a fresh start, as a person
// uses them: a quick double click with the pointer, and a key held down.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, doublePress, holdKey, makeUser, onboard, pressKeys, startDriven, waitFor } from '../lib/harness.mjs';

const EDITORS = [
  { name: 'invoice editor', menu: 'ctrl+shift+i', front: 'front-invoice_editor', remove: (n) => `Verwijder regel ${n}` },
  { name: 'quote editor', menu: 'ctrl+shift+o', front: 'front-offerte_editor', remove: (n) => `Regel ${n} verwijderen` },
  { name: 'expense editor', menu: 'ctrl+shift+e', front: 'front-expense_editor', remove: (n) => `Regel ${n} verwijderen` },
];

describe('the line buttons on a fresh start', () => {
  let user;
  let session;
  let driver;
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    await onboard(session.driver, user);
    // Started again: no editor's code is loaded before its test opens it.
    await session.stop();
    session = await startDriven(user);
    driver = session.driver;
    await byTestId(driver, 'page-dashboard');
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  const descriptions = async (front) =>
    Promise.all((await (await byTestId(driver, front)).findElements(By.css('[aria-label^="Omschrijving regel"]'))).map((d) => d.getAttribute('value')));
  const linesAre = (front, count) => waitFor(`${count} lines`, async () => (await descriptions(front)).length === count);

  // The pointer reaches only what is in view.
  const inView = async (element) => {
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
    return element;
  };

  // Opens the editor on a new document for `use`, and leaves it after, giving up what was typed.
  async function inEditor(editor, use) {
    answer();
    pressKeys(session.pid, editor.menu);
    await linesAre(editor.front, 1);
    try {
      await use();
    } finally {
      answer(true);
      await (await buttonNamed(driver, 'Terug')).click();
      await waitFor(`${editor.front} to close`, async () => (await driver.findElements(By.css(`[data-testid="${editor.front}"]`))).length === 0);
    }
  }

  for (const editor of EDITORS) {
    test(`${editor.name}: a double click on "Regel toevoegen" adds one line, one on line 1's remove button removes only line 1`, async () => {
      await inEditor(editor, async () => {
        // The pointer's actions end once both presses are handled: a second new line would be there now.
        await doublePress(driver, await inView(await buttonNamed(driver, 'Regel toevoegen')));
        assert.equal((await descriptions(editor.front)).length, 2);
        await (await buttonNamed(driver, 'Regel toevoegen')).click();
        await linesAre(editor.front, 3);
        const fields = await (await byTestId(driver, editor.front)).findElements(By.css('[aria-label^="Omschrijving regel"]'));
        for (const [i, text] of ['een', 'twee', 'drie'].entries()) await fields[i].sendKeys(text);

        await doublePress(driver, await inView(await driver.findElement(By.css(`[aria-label="${editor.remove(1)}"]`))));
        assert.deepEqual(await descriptions(editor.front), ['twee', 'drie']);
      });
    });
  }

  test('a held key types on in a line\'s description, and presses "Regel toevoegen" once', async () => {
    const [editor] = EDITORS;
    await inEditor(editor, async () => {
      const description = await driver.findElement(By.css('[aria-label="Omschrijving regel 1"]'));
      await driver.executeScript('arguments[0].focus()', description);
      await holdKey(session.pid, 'x', 1500);
      await waitFor('the held key typed again and again', async () => /^xxx+$/.test(await description.getAttribute('value')));

      await driver.executeScript('arguments[0].focus()', await buttonNamed(driver, 'Regel toevoegen'));
      await holdKey(session.pid, 'Return', 1500);
      await linesAre(editor.front, 2);
      // A line more for each repeat would be there by now: a press of its own comes after them.
      pressKeys(session.pid, 'Return');
      await linesAre(editor.front, 3);
    });
  });
});
