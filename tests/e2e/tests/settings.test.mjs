// The settings page driven as a person: company fields saved and read back,
// the refusals that store nothing, the quote texts, and a changed date format
// that shows in a list. Then the invoice design through the bridge: design,
// colour and logo in the exported PDF, and a font that cannot be downloaded.
// Last, the settings page and the design screen, each saving the whole
// company record, never undo one another.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import {
  buttonNamed,
  byTestId,
  call,
  inScreen,
  invoke,
  makeUser,
  onboard,
  pressKeys,
  saveScreenshot,
  shown,
  startDriven,
  startOnDashboard,
  waitFor,
} from '../lib/harness.mjs';
import {
  alertSays,
  choose,
  colourShare,
  field,
  openTab,
  pdfImageSizes,
  pdfText,
  pressSave,
  saveStatus,
  seedInvoice,
  selectedTab,
  typeInto,
  writePng,
} from '../lib/settings.mjs';

const EQUAL_SEPARATORS = 'Het decimaalscheidingsteken en het duizendtalscheidingsteken mogen niet gelijk zijn.';
const NEGATIVE_TERM = 'De betalingstermijn mag niet negatief zijn.';
const NAME_ADDRESS = 'Vul bedrijfsnaam en adres in — deze staan op elke factuur en offerte.';

// A local calendar date, as the reminders count due days.
function localDate(daysFromToday) {
  const d = new Date();
  d.setDate(d.getDate() + daysFromToday);
  return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'), String(d.getDate()).padStart(2, '0')];
}

// The lines of the sample box; null while the tab has not drawn it.
const sampleText = (driver) =>
  driver.executeScript(`
    const heading = [...document.querySelectorAll('p')].find((p) => p.textContent === 'Voorbeeld:');
    return heading ? [...heading.parentElement.children].map((p) => p.textContent).join('\\n') : null;`);

// Waits until the sample box shows these lines; fails with what it showed.
async function sampleShows(driver, expected) {
  let seen;
  await waitFor('the sample', async () => (seen = await sampleText(driver)) === expected).catch(() => assert.equal(seen, expected));
}

// The settings page, loaded anew: what a test before typed there is gone.
async function freshSettings(driver) {
  await startOnDashboard(driver);
  await (await byTestId(driver, 'nav-settings')).click();
  await byTestId(driver, 'page-settings');
}

describe('the settings page', () => {
  let user;
  let session;
  let driver;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    await onboard(driver, user, { address: 'Dorpsstraat 1' });
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  beforeEach(() => freshSettings(driver));

  test('company fields, term, KOR and formats are saved and read back', async () => {
    await typeInto(driver, 'Bedrijfsnaam *', 'Bakkerij De Korrel');
    await typeInto(driver, 'Handelsnaam', 'De Korrel');
    await choose(driver, 'Rechtsvorm *', 'V.O.F.');
    await typeInto(driver, 'KvK-nummer', '87654321');
    await typeInto(driver, 'BTW-nummer', 'NL001234567B01');
    await typeInto(driver, 'Adres *', 'Markt 3, 9711 AB Groningen');
    await typeInto(driver, 'E-mail', 'bakker@dekorrel.nl');
    await typeInto(driver, 'IBAN', 'NL02RABO0123456789');
    await typeInto(driver, 'BIC', 'RABONL2U');
    await saveScreenshot(driver, 'settings-company');

    await openTab(driver, 'Facturatie');
    await typeInto(driver, 'Standaard betaaltermijn (dagen)', '14');
    await (await shown(driver, By.xpath('//input[@type="checkbox"][@id=//label[span[normalize-space(.)="KOR-regeling"]]/@for]'), 'the KOR box')).click();

    await openTab(driver, 'Opmaak');
    await sampleShows(driver, 'Voorbeeld:\n€ 1.234,56\nDatum: 31-12-2024');
    await choose(driver, 'Valuta', 'USD ($)');
    await choose(driver, 'Decimaalscheidingsteken', 'Punt (.) — 1,234.56');
    await choose(driver, 'Duizendtalscheidingsteken', 'Komma (,) — 1,234.56');
    await choose(driver, 'Datumformaat', 'MM/DD/YYYY (12/31/2024)');
    // The sample follows the unsaved choices, before any save.
    await sampleShows(driver, 'Voorbeeld:\n$ 1,234.56\nDatum: 12/31/2024');
    await saveScreenshot(driver, 'settings-formatting');

    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    const company = await call(driver, 'get_company');
    assert.deepEqual(
      [company.name, company.trade_name, company.legal_form, company.kvk_number, company.vat_number, company.address,
        company.email, company.iban, company.bic, company.default_payment_term, company.is_kor],
      ['Bakkerij De Korrel', 'De Korrel', 'vof', '87654321', 'NL001234567B01', 'Markt 3, 9711 AB Groningen',
        'bakker@dekorrel.nl', 'NL02RABO0123456789', 'RABONL2U', 14, true],
    );
    assert.deepEqual(
      [company.currency, company.currency_symbol, company.decimal_separator, company.thousands_separator, company.date_format],
      ['USD', '$', '.', ',', 'MM/DD/YYYY'],
    );
    // The first save stores the built-in quote texts, untouched as they were.
    const texts = await call(driver, 'get_offerte_defaults');
    assert.match(texts.intro_text, /^Hartelijk dank voor uw interesse in onze diensten\./);
    assert.match(texts.outro_text, /Wij hopen op een prettige samenwerking\.$/);
  });

  test('equal separators, a negative term and a blank name are refused and nothing is stored', async () => {
    const before = await call(driver, 'get_company');

    await openTab(driver, 'Opmaak');
    await choose(driver, 'Duizendtalscheidingsteken', 'Punt (.) — 1.234,56');
    await openTab(driver, 'Bedrijf');
    await pressSave(driver);
    await alertSays(driver, EQUAL_SEPARATORS);
    assert.equal(await selectedTab(driver), 'Opmaak');
    assert.deepEqual(await call(driver, 'get_company'), before);
    // The native side refuses the same record by itself.
    const direct = await invoke(driver, 'update_company', { company: { ...before, thousands_separator: '.' } });
    assert.equal(direct.error, EQUAL_SEPARATORS);
    await choose(driver, 'Duizendtalscheidingsteken', 'Komma (,) — 1,234.56');

    await openTab(driver, 'Facturatie');
    await typeInto(driver, 'Standaard betaaltermijn (dagen)', '-5');
    await pressSave(driver);
    await alertSays(driver, NEGATIVE_TERM);
    assert.equal(await selectedTab(driver), 'Facturatie');
    await typeInto(driver, 'Standaard betaaltermijn (dagen)', '14');

    await openTab(driver, 'Bedrijf');
    await typeInto(driver, 'Bedrijfsnaam *', '   ');
    await openTab(driver, 'Privacy');
    await pressSave(driver);
    await alertSays(driver, NAME_ADDRESS);
    assert.equal(await selectedTab(driver), 'Bedrijf');
    assert.deepEqual(await call(driver, 'get_company'), before);

    await typeInto(driver, 'Bedrijfsnaam *', 'Bakkerij De Korrel');
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    assert.equal((await driver.findElements(By.css('[role="alert"]'))).length, 0);
  });

  test('an own quote introduction is stored, and the built-in text comes back', async () => {
    await openTab(driver, 'Facturatie');
    const restore = await shown(
      driver,
      By.xpath('//label[normalize-space(.)="Inleiding"]/following-sibling::button[normalize-space(.)="Herstel standaardtekst"]'),
      'the restore button of the introduction',
    );
    assert.equal(await restore.isEnabled(), false);
    await typeInto(driver, 'Inleiding', 'Beste klant, hierbij onze offerte.');
    await waitFor('"Herstel standaardtekst" enabled by the typed text', () => restore.isEnabled());
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    assert.equal((await call(driver, 'get_offerte_defaults')).intro_text, 'Beste klant, hierbij onze offerte.');

    await restore.click();
    await waitFor('"Herstel standaardtekst" disabled by the built-in text', async () => !(await restore.isEnabled()));
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    assert.match((await call(driver, 'get_offerte_defaults')).intro_text, /^Hartelijk dank voor uw interesse/);
  });

  test('a changed date format shows in the list of invoices due', async () => {
    const company = await call(driver, 'get_company');
    const [y, m, d] = localDate(1);
    const invoice = await seedInvoice(driver, company, `${y}-${m}-${d}`, localDate(0).join('-'));
    await call(driver, 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });

    await openTab(driver, 'Opmaak');
    await choose(driver, 'Datumformaat', 'YYYY-MM-DD (2024-12-31)');
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');

    await (await byTestId(driver, 'notification-bell')).click();
    const panel = await byTestId(driver, 'notification-panel');
    const entry = await waitFor('the invoice in the bell', async () => {
      const text = await panel.getText();
      return text.includes(invoice.invoice_number) && text;
    });
    assert.ok(entry.includes(`Vervaldatum: ${y}-${m}-${d}`), entry);
    assert.ok(entry.includes('$ 1,210.00'), entry);
  });
});

describe('the invoice design in the exported PDF', () => {
  let user;
  let session;
  let driver;
  let company;
  let invoice;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    company = await onboard(driver, user, { address: 'Dorpsstraat 1', iban: 'NL91ABNA0417164300' });
    invoice = await seedInvoice(driver, company, '2026-02-14', '2026-01-31');
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  async function exportPdf(name) {
    const file = path.join(user.root, name);
    assert.equal(await call(driver, 'export_invoice_pdf', { invoiceId: invoice.id, path: file }), file);
    return file;
  }

  test('the chosen design, colour and uploaded logo are in the PDF', async () => {
    const logo = path.join(user.root, 'logo.png');
    writePng(logo, 12, 8, [20, 160, 60]);
    fs.writeFileSync(user.answersFile, JSON.stringify([logo]));
    const picked = await call(driver, 'dialog_open_file', {
      options: { directory: false, multiple: false, filters: [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg', 'svg'] }] },
    });
    assert.equal(picked, logo);
    const logoPath = await call(driver, 'copy_attachment', { sourcePath: picked });

    const plain = await exportPdf('plain.pdf');
    assert.deepEqual(pdfImageSizes(plain), []);
    assert.ok(colourShare(plain, [0xc2, 0x41, 0x0c]) === 0);

    await call(driver, 'update_company', {
      company: { ...company, invoice_template: 'minimal', primary_color: '#c2410c', accent_color: '#0c41c2', logo_path: logoPath, logo_size: 80 },
    });
    const designed = await exportPdf('designed.pdf');
    const text = pdfText(designed);
    for (const part of ['FACTUUR', `Nr. ${invoice.invoice_number}`, 'Betaalmethode:', 'Bankoverschrijving – NL91ABNA0417164300', '31-01-2026'])
      assert.ok(text.includes(part), `${JSON.stringify(part)} in the PDF text`);
    assert.deepEqual(pdfImageSizes(designed), [{ width: 12, height: 8 }]);
    // The bars at the foot of "minimal" are drawn in the primary colour.
    assert.ok(colourShare(designed, [0xc2, 0x41, 0x0c]) > 0.01);
    assert.ok(colourShare(designed, [20, 160, 60]) > 0);
  });

  test('a font that cannot be downloaded is still saved, and the PDF falls back', async () => {
    const current = await call(driver, 'get_company');
    await call(driver, 'update_company', { company: { ...current, invoice_font: 'roboto' } });
    const fetched = await invoke(driver, 'ensure_invoice_font_cached', { fontId: 'roboto' });
    assert.match(fetched.error, /^Failed to download font from http:\/\/127\.0\.0\.1:9/);
    assert.equal((await call(driver, 'get_company')).invoice_font, 'roboto');
    assert.ok(pdfText(await exportPdf('fallback.pdf')).includes('Betaalmethode:'));
  });
});

describe('the settings page and the design screen', () => {
  let user;
  let session;
  let driver;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    driver = session.driver;
    await onboard(driver, user, { address: 'Dorpsstraat 1' });
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  const valueOf = async (label) => (await field(driver, label)).getAttribute('value');

  // Each test from the Dashboard loaded anew: input a test before left typed is gone.
  beforeEach(() => startOnDashboard(driver));

  test('a design saved over the settings page is kept by the settings saved next', async () => {
    await (await byTestId(driver, 'nav-invoices')).click();
    await (await inScreen(driver, 'page-invoices', By.xpath('.//button[normalize-space(.)="Opmaak"]'))).click();
    await byTestId(driver, 'front-invoice_customization');
    // The settings page opens beneath the design screen and reads the company now.
    await pressKeys(session.pid, 'ctrl+comma');
    await waitFor('the settings page beneath', async () => (await driver.findElements(By.css('[data-testid="page-settings"]'))).length === 1);
    await choose(driver, 'Selecteer Template', 'Klassiek');
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-settings');

    await typeInto(driver, 'Telefoon', '050 123 4567');
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    const company = await call(driver, 'get_company');
    assert.deepEqual(
      [company.invoice_template, company.primary_color, company.accent_color, company.phone],
      ['classic', '#1e40af', '#059669', '050 123 4567'],
    );
  });

  test('typed settings saved after another screen stored the company change only what was typed', async () => {
    await (await byTestId(driver, 'nav-settings')).click();
    await byTestId(driver, 'page-settings');
    await typeInto(driver, 'Bedrijfsnaam *', 'Bakkerij De Korrel');
    await openTab(driver, 'Opmaak');
    await choose(driver, 'Datumformaat', 'YYYY-MM-DD (2024-12-31)');
    await pressKeys(session.pid, 'ctrl+shift+i');
    await byTestId(driver, 'front-invoice_editor');
    // Stored meanwhile, as the design screen stores it.
    const stored = await call(driver, 'get_company');
    await call(driver, 'update_company', { company: { ...stored, invoice_template: 'bold', phone: '010 765 4321' } });
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-settings');
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    const company = await call(driver, 'get_company');
    assert.deepEqual(
      [company.name, company.date_format, company.invoice_template, company.phone],
      ['Bakkerij De Korrel', 'YYYY-MM-DD', 'bold', '010 765 4321'],
    );
    // The field left alone shows what is stored now.
    await openTab(driver, 'Bedrijf');
    assert.equal(await valueOf('Telefoon'), '010 765 4321');
  });

  test('an untouched settings page shows the company as stored when it shows again', async () => {
    await (await byTestId(driver, 'nav-settings')).click();
    await byTestId(driver, 'page-settings');
    // The page has read the company before it is covered: the phone it shows
    // is the one stored before.
    const stored = await call(driver, 'get_company');
    assert.notEqual(stored.phone, '020 111 2222');
    await waitFor('the phone stored before', async () => (await valueOf('Telefoon')) === stored.phone);
    await pressKeys(session.pid, 'ctrl+shift+i');
    await byTestId(driver, 'front-invoice_editor');
    await call(driver, 'update_company', { company: { ...stored, phone: '020 111 2222', logo_size: 90 } });
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-settings');
    await openTab(driver, 'Bedrijf');
    await waitFor('the stored phone', async () => (await valueOf('Telefoon')) === '020 111 2222');
    await typeInto(driver, 'Handelsnaam', 'De Korrel');
    await pressSave(driver);
    assert.equal(await saveStatus(driver), 'Opgeslagen');
    const company = await call(driver, 'get_company');
    assert.deepEqual([company.trade_name, company.phone, company.logo_size], ['De Korrel', '020 111 2222', 90]);
  });

  test('typed settings stay beneath a quote the menu opens and a relation saved, and go when the sidebar leaves', async () => {
    await (await byTestId(driver, 'nav-settings')).click();
    await byTestId(driver, 'page-settings');
    await typeInto(driver, 'Telefoon', '030 999 8888');
    await pressKeys(session.pid, 'ctrl+shift+o');
    await byTestId(driver, 'front-offerte_editor');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-settings');
    assert.equal(await valueOf('Telefoon'), '030 999 8888');

    await pressKeys(session.pid, 'ctrl+shift+b');
    await byTestId(driver, 'front-business_editor');
    await typeInto(driver, 'Bedrijfsnaam', 'Vrylo Studio');
    await (await buttonNamed(driver, 'Opslaan')).click();
    await byTestId(driver, 'page-settings');
    assert.equal(await valueOf('Telefoon'), '030 999 8888');
    assert.deepEqual((await call(driver, 'get_businesses')).map((b) => b.name), ['Vrylo Studio']);

    await (await byTestId(driver, 'nav-dashboard')).click();
    await byTestId(driver, 'page-dashboard');
    await (await byTestId(driver, 'nav-settings')).click();
    await byTestId(driver, 'page-settings');
    await waitFor('the stored phone', async () => (await valueOf('Telefoon')) === '020 111 2222');
  });
});
