// The invoice design screen, opened from the invoices list as a person does:
// the preview in all six designs, a design, colour, logo and font chosen and
// saved while the font cannot be downloaded, and the exported PDF using them.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import {
  buttonNamed,
  byTestId,
  call,
  endDriven,
  inScreen,
  logLines,
  makeUser,
  mountReadOnly,
  onboard,
  onboardedProgram,
  saveScreenshot,
  shown,
  startDriven,
  startOnDashboard,
  waitFor,
} from '../lib/harness.mjs';
import { choose, colourShare, field, pdfImageSizes, pdfText, pressSave, saveStatus, seedInvoice, typeInto, writePng } from '../lib/settings.mjs';

const FONT_NOT_CACHED =
  'Opgeslagen, maar het lettertype kon niet worden gedownload. De PDF gebruikt het standaardlettertype tot de download lukt.';

// What only each design shows on its sheet.
// (The sheet's text content: blocks follow one another without a separator.)
const DESIGNS = [
  ['Modern', 'Betalingstermijn:30 dagen'],
  ['Klassiek', 'Betalingstermijn: 30 dagen'],
  ['Opvallend', 'Betalingstermijn30 dagen'],
  ['Studio', 'FACTUUR 2026-0001'],
  ['Minimaal', 'Je logo'],
  ['Voettekst', 'FACTUREREN AAN'],
];

// The sheet of the preview, drawn with the screen's form.
const preview = (driver) => shown(driver, By.css('section[aria-label^="Voorbeeld:"]'), 'the preview');
const previewText = (driver) => driver.executeScript('return document.querySelector(\'section[aria-label^="Voorbeeld:"]\').textContent');

describe('the invoice design screen', () => {
  let user;
  let session;
  let driver;
  let invoice;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    const company = await onboard(driver, user, { address: 'Dorpsstraat 1', iban: 'NL91ABNA0417164300', kvk_number: '12345678' });
    invoice = await seedInvoice(driver, company, '2026-02-14', '2026-01-31');
  });

  // Each test on the design screen opened anew from the list, as stored:
  // choices a test before left unsaved are gone.
  beforeEach(async () => {
    fs.writeFileSync(user.answersFile, '[]');
    await startOnDashboard(driver);
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await inScreen(driver, 'page-invoices', By.xpath('.//button[normalize-space(.)="Opmaak"]'))).click();
    await inScreen(driver, 'front-invoice_customization', By.xpath('.//h1[normalize-space(.)="Factuur Opmaak"]'));
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('the preview shows each of the six designs', async () => {
    for (const [name, own] of DESIGNS) {
      await choose(driver, 'Selecteer Template', name);
      // The sheet may be drawn anew for another design: looked up each time.
      await waitFor(`the preview of ${name}`, async () => (await (await preview(driver)).getAttribute('aria-label')) === `Voorbeeld: ${name}`);
      const text = await previewText(driver);
      for (const part of [own, 'Bakkerij De Korf', 'Voorbeeld Klant B.V.', '€ 1.034,55', 'Gemaakt met ledgrin.nl'])
        assert.ok(text.includes(part), `${JSON.stringify(part)} in ${name}`);
      if (name === 'Modern' || name === 'Studio') await saveScreenshot(driver, `design-preview-${name.toLowerCase()}`);
    }
  });

  test('a design, colour, logo and font are chosen, saved without the font, and used by the PDF', async () => {
    await choose(driver, 'Selecteer Template', 'Klassiek');
    assert.equal(await (await field(driver, 'Secundaire Kleur')).getAttribute('value'), '#374151');
    await typeInto(driver, 'Primaire Kleur', '#c2410c');

    const logo = path.join(user.root, 'logo.png');
    writePng(logo, 16, 10, [20, 160, 60]);
    fs.writeFileSync(user.answersFile, JSON.stringify([logo]));
    await (await shown(driver, By.xpath('//button[.//span[normalize-space(.)="Upload een logo"]]'), 'the logo button')).click();
    const image = await waitFor('the logo in the preview', async () => {
      const images = await (await preview(driver)).findElements(By.css('img'));
      return images.length === 1 && images[0];
    });
    assert.match(await image.getAttribute('src'), /^data:image\/png;base64,/);

    await choose(driver, 'Lettertype', 'Roboto');
    assert.match(await (await preview(driver)).getCssValue('font-family'), /^["']?Roboto/);
    // The bundled face loads under the page's policy.
    await waitFor('Roboto loaded', () =>
      driver.executeScript("return [...document.fonts].some((f) => f.family.replace(/[\"']/g, '') === 'Roboto' && f.status === 'loaded')"),
    );
    await saveScreenshot(driver, 'design-preview-classic-logo');

    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    // Shown, not only there: a toast that never shows would time this out.
    await shown(driver, By.xpath(`//*[normalize-space(.)=${JSON.stringify(FONT_NOT_CACHED)}]`), 'the font warning');

    const company = await call(driver, 'get_company');
    assert.deepEqual(
      [company.invoice_template, company.primary_color, company.secondary_color, company.invoice_font, company.logo_size, company.logo_alignment],
      ['classic', '#c2410c', '#374151', 'roboto', 60, 'left'],
    );
    assert.match(company.logo_path, /^attachments\/[0-9a-f-]{36}\.png$/);

    const file = path.join(user.root, 'factuur.pdf');
    await call(driver, 'export_invoice_pdf', { invoiceId: invoice.id, path: file });
    assert.ok(pdfText(file).includes(invoice.invoice_number));
    assert.deepEqual(pdfImageSizes(file), [{ width: 16, height: 10 }]);
    assert.ok(colourShare(file, [0xc2, 0x41, 0x0c]) > 0);
  });

  test('a logo the data folder cannot take says why, and the logo shown stays', async (t) => {
    const dataPath = path.join(user.home, 'Administratie');
    // The stored logo is read after the screen has drawn its form.
    const shownLogo = async () => (await inScreen(driver, 'front-invoice_customization', By.css('section[aria-label^="Voorbeeld:"] img'))).getAttribute('src');
    const before = await shownLogo();
    const upload = async (expected) => {
      fs.writeFileSync(user.answersFile, JSON.stringify([path.join(user.root, 'logo.png')]));
      // The logo area shows the logo now, which names the button.
      await (await shown(driver, By.xpath('//button[.//img[@alt="Logo"]]'), 'the logo button')).click();
      const text = `Fout bij uploaden van logo. Kan de administratie niet gebruiken: ${expected}.`;
      await shown(driver, By.xpath(`//*[normalize-space(.)=${JSON.stringify(text)}]`), text);
    };

    const moved = path.join(user.home, 'Elders');
    fs.renameSync(dataPath, moved);
    await upload(`de map ${dataPath} bestaat niet meer (verplaatst of verwijderd)`);
    assert.equal(fs.existsSync(dataPath), false);
    fs.renameSync(moved, dataPath);

    const readOnly = mountReadOnly(dataPath);
    if (readOnly.unavailable) return t.skip(readOnly.unavailable);
    try {
      await upload(`de map ${dataPath}/attachments is alleen-lezen`);
    } finally {
      readOnly.undo();
    }
    assert.equal(await shownLogo(), before);
    assert.deepEqual(fs.readdirSync(path.join(dataPath, 'attachments')), [path.basename((await call(driver, 'get_company')).logo_path)]);
  });

  test('a hidden company name leaves the preview, and the back button returns to the list', async () => {
    await (await field(driver, 'Bedrijfsnaam verbergen op facturen')).click();
    await waitFor('the name gone', async () => !(await previewText(driver)).includes('Bakkerij De Korf'));
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-invoices');
    // Unsaved choices go with the screen.
    assert.equal((await call(driver, 'get_company')).hide_company_name_in_invoice, false);
  });
});

// A logo chosen is copied at once; one never saved goes with the program's
// end, and a kill leaves it to the next start.
describe('a logo chosen and never saved', () => {
  // Each test ends the program and starts it again, which the next test uses.
  const program = onboardedProgram();

  for (const how of ['ctrl+q', 'SIGKILL']) {
    test(`is gone after ${how === 'SIGKILL' ? 'a kill' : 'Quit'} and the next start`, async () => {
      const { user } = program;
      const { driver } = program.session;
      await startOnDashboard(driver);
      await (await byTestId(driver, 'nav-invoices')).click();
      await (await inScreen(driver, 'page-invoices', By.xpath('.//button[normalize-space(.)="Opmaak"]'))).click();
      const logo = path.join(user.root, 'logo.png');
      writePng(logo, 16, 10, [20, 160, 60]);
      fs.writeFileSync(user.answersFile, JSON.stringify([logo]));
      await (await shown(driver, By.xpath('//button[.//span[normalize-space(.)="Upload een logo"]]'), 'the logo button')).click();
      await waitFor('the logo in the preview', async () => (await (await preview(driver)).findElements(By.css('img'))).length === 1);
      const attachments = path.join(user.home, 'Administratie', 'attachments');
      const [copied] = fs.readdirSync(attachments);
      assert.match(copied, /^[0-9a-f-]{36}\.png$/);

      await endDriven(program.session, how);
      if (how !== 'SIGKILL') assert.deepEqual(fs.readdirSync(attachments), []);
      program.session = await startDriven(user);
      await byTestId(program.session.driver, 'page-dashboard');
      assert.deepEqual(fs.readdirSync(attachments), []);
      assert.equal((await call(program.session.driver, 'get_company')).logo_path, null);
      assert.ok(logLines(user.log()).includes(`[INFO] Attachment removed, as no record names it: attachments/${copied}`));
    });
  }

  // The logo a save replaced stays, as one stored in an earlier run does.
  test('a logo stored and then replaced in the same run is kept after Quit and the next start', async () => {
    const { user } = program;
    const { driver } = program.session;
    await startOnDashboard(driver);
    const attachments = path.join(user.home, 'Administratie', 'attachments');
    const stored = [];
    for (const [name, colour] of [['eerste.png', [200, 40, 40]], ['tweede.png', [40, 40, 200]]]) {
      await (await byTestId(driver, 'nav-invoices')).click();
      await (await inScreen(driver, 'page-invoices', By.xpath('.//button[normalize-space(.)="Opmaak"]'))).click();
      const logo = path.join(user.root, name);
      writePng(logo, 16, 10, colour);
      fs.writeFileSync(user.answersFile, JSON.stringify([logo]));
      // The button shows the stored logo once there is one, and a press on it chooses another.
      const button = stored.length === 0 ? '//button[.//span[normalize-space(.)="Upload een logo"]]' : '//button[.//img[@alt="Logo"]]';
      await (await shown(driver, By.xpath(button), 'the logo button')).click();
      await waitFor('the new logo copied', () => fs.readdirSync(attachments).length === stored.length + 1);
      await pressSave(driver);
      assert.equal(await saveStatus(driver), 'Opgeslagen');
      const company = await call(driver, 'get_company');
      assert.ok(!stored.includes(company.logo_path));
      stored.push(company.logo_path);
      await (await buttonNamed(driver, 'Terug')).click();
      await byTestId(driver, 'page-invoices');
    }

    await endDriven(program.session, 'ctrl+q');
    program.session = await startDriven(user);
    await byTestId(program.session.driver, 'page-dashboard');
    assert.deepEqual(fs.readdirSync(attachments).sort(), stored.map((p) => path.basename(p)).sort());
    assert.equal((await call(program.session.driver, 'get_company')).logo_path, stored[1]);
    assert.ok(logLines(user.log()).every((l) => !(l.includes('removed') && stored.some((p) => l.includes(p)))));
  });
});
