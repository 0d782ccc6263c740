// Helpers of the settings and invoice-design scenarios: fields found by their
// visible labels, a small PNG made on the spot, and reading exported PDFs.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { By, Key } from 'selenium-webdriver';
import { buttonNamed, call, shown, waitFor } from './harness.mjs';

const xpathText = (text) => JSON.stringify(text);

const notStale = (e) => {
  if (e.name === 'StaleElementReferenceError') return false;
  throw e;
};

// The control a <label for> names, found by the label's visible text: the
// label a person sees (a covered screen's twin is passed over), waited for
// while the screen draws its form ("Laden..." first). A control shown the
// same way is taken over a hidden twin of the same id; one drawn hidden
// behind its own look (a styled box) is taken as it is.
export const field = (driver, label) =>
  // A label or control that goes while it is looked at (the form drawn anew)
  // throws a stale element: waitFor looks again.
  waitFor(`the field of ${label}`, async () => {
    const labelled = await shown(driver, By.xpath(`//label[normalize-space(.)=${xpathText(label)}]`), `the label ${label}`);
    const controls = await driver.findElements(By.id(await labelled.getAttribute('for')));
    for (const control of controls) if (await control.isDisplayed()) return control;
    return controls[0];
  });

// Replaces a field's text as a person does: select all, then type.
export async function typeInto(driver, label, text) {
  const el = await field(driver, label);
  // One call per step: WebKitWebDriver drops what follows a chord in the same call.
  await el.sendKeys(Key.CONTROL, 'a');
  await el.sendKeys(Key.NULL, Key.BACK_SPACE);
  if (text !== '') await el.sendKeys(text);
  return el;
}

// Picks an option of a list by its visible text.
export async function choose(driver, label, option) {
  const select = await field(driver, label);
  const picked = await waitFor(`${option} in ${label}`, async () => {
    const [found] = await select.findElements(By.xpath(`./option[normalize-space(.)=${xpathText(option)}]`));
    return found;
  });
  await picked.click();
}

// Opens a tab of the shown screen by its name, once the screen has drawn it.
export async function openTab(driver, label) {
  await (await shown(driver, By.xpath(`//button[@role="tab"][normalize-space(.)=${xpathText(label)}]`), `the tab ${label}`)).click();
}

export const selectedTab = async (driver) =>
  (await shown(driver, By.xpath('//button[@role="tab"][@aria-selected="true"]'), 'the selected tab')).getText();

// The shown alert's message, without its close button.
export async function alertText(driver) {
  const alert = await shown(driver, By.css('[role="alert"]'), 'the alert');
  return (await alert.getText()).replace(/×$/, '').trim();
}

// Waits until the shown alert says this message: an alert of an earlier
// refusal stays until the page has had the next press, so a read at once
// could be that one's. Fails with the message last seen.
export async function alertSays(driver, message) {
  let seen = null;
  await waitFor(`the alert ${JSON.stringify(message)}`, async () => {
    seen = await alertText(driver);
    return seen === message;
  }).catch((e) => {
    throw new Error(`${e.message}; the alert said ${JSON.stringify(seen)}`);
  });
}

// A save's outcome beside its button, a failure with or without its reason.
const STATUS = '//*[@role="status"][normalize-space(.)="Opgeslagen" or starts-with(normalize-space(.), "Fout bij opslaan")]';

// The save outcomes shown now (a covered screen's are hidden, and stay until
// their own time is up). One that goes while the driver looks at it counts as
// gone; null when the list changed while it was read: then it is read again.
async function statusesShown(driver) {
  const shownNow = [];
  for (const status of await driver.findElements(By.xpath(STATUS))) {
    const displayed = await status.isDisplayed().catch((e) => (e.name === 'StaleElementReferenceError' ? null : Promise.reject(e)));
    if (displayed === null) return null;
    if (displayed) shownNow.push(status);
  }
  return shownNow;
}

// Presses "Opslaan" and answers once the page has had the press: a save
// takes the outcome of an earlier one away at once, so once that one has gone
// (or it has gone by its own time) the status read next is this save's.
export async function pressSave(driver) {
  let earlier = null;
  while (earlier === null) earlier = await statusesShown(driver);
  await (await buttonNamed(driver, 'Opslaan')).click();
  await waitFor('the earlier status to go', async () => {
    for (const status of earlier) if (await status.isDisplayed().catch(notStale)) return false;
    return true;
  });
}

// Waits for "Opgeslagen" or "Fout bij opslaan" (with its reason) beside the
// shown save button.
export const saveStatus = (driver) =>
  waitFor('the save status', async () => {
    const found = await statusesShown(driver);
    return found?.length > 0 && found[0].getText().catch(notStale);
  });

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A PNG of one colour, so its pixels can be found in a rendered page.
export function writePng(file, width, height, [r, g, b]) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => [r, g, b]).flat())]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  fs.writeFileSync(
    file,
    Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(pixels)), chunk('IEND', Buffer.alloc(0))]),
  );
}

export const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-']).toString();

// The raster images of a PDF as pdfimages lists them: width and height each.
export function pdfImageSizes(file) {
  return execFileSync('pdfimages', ['-list', file])
    .toString()
    .split('\n')
    .slice(2)
    .filter((l) => l.trim())
    .map((l) => l.trim().split(/\s+/))
    .map((cols) => ({ width: Number(cols[3]), height: Number(cols[4]) }));
}

// The share of the first page's pixels within a small distance of a colour.
export function colourShare(file, [r, g, b]) {
  const ppm = execFileSync('pdftoppm', ['-r', '30', '-f', '1', '-l', '1', file]);
  // Header: "P6\n<w> <h>\n255\n" then the pixels.
  let pos = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[pos]))) pos++;
    const start = pos;
    while (!/\s/.test(String.fromCharCode(ppm[pos]))) pos++;
    fields.push(ppm.subarray(start, pos).toString());
  }
  pos++;
  const pixels = ppm.subarray(pos);
  let near = 0;
  for (let i = 0; i + 2 < pixels.length; i += 3)
    if (Math.abs(pixels[i] - r) + Math.abs(pixels[i + 1] - g) + Math.abs(pixels[i + 2] - b) < 24) near++;
  return near / (pixels.length / 3);
}

// A relation and a draft invoice of one line, seeded through the bridge.
export async function seedInvoice(driver, company, dueDate, invoiceDate = dueDate) {
  const business = await call(driver, 'create_business', {
    business: {
      id: '', company_id: company.id, name: 'Van Dijk Installaties', trade_name: null, legal_form: 'bv',
      address: 'Kerkstraat 1', country: null, vat_number: null, kvk_number: null, website: null, email: null, phone: null,
      payment_term: null, is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
    },
  });
  return call(driver, 'create_invoice_with_lines', {
    request: {
      invoice: {
        id: '', company_id: company.id, business_id: business.id, contact_id: null, invoice_number: '',
        invoice_date: invoiceDate, due_date: dueDate, status: 'draft',
        subtotal: 100000, vat_total: 21000, total: 121000, paid_at: null, sent_at: null, notes: null, created_at: '',
      },
      lines: [{ description: 'Onderhoud installatie', quantity: 1, unit_price: 100000, vat_rate: 21, total: 100000 }],
    },
  });
}
