// The figures pages on a small bookkeeping seeded through the bridge: the
// dashboard's cards and recent invoices, the reports of the year and of a
// quarter, and the VAT return of the first quarter with its warnings; the
// VAT page's year stepped by the keyboard over a few years of invoices.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, makeUser, onboard, onboardedProgram, pressKeys, saveScreenshot, shown, startDriven, startOnDashboard, waitFor } from '../lib/harness.mjs';

const year = new Date().getFullYear();

function business(company, name, country, vat_number) {
  return {
    id: '', company_id: company.id, name, trade_name: null, legal_form: null, address: null, country, vat_number,
    kvk_number: null, website: null, email: null, phone: null, payment_term: null, is_customer: true,
    is_supplier: false, notes: null, is_active: true, created_at: '',
  };
}

// An invoice with one line, as the editor stores it, then moved to its status.
async function invoice(driver, company, relation, date, quantity, unitPrice, vatRate, status) {
  const total = quantity * unitPrice;
  const vat = Math.round((total * vatRate) / 100);
  const created = await call(driver, 'create_invoice_with_lines', {
    request: {
      invoice: {
        id: '', company_id: company.id, business_id: relation.id, contact_id: null, invoice_number: '',
        invoice_date: date, due_date: date, status: 'draft', subtotal: total, vat_total: vat, total: total + vat,
        paid_at: null, sent_at: null, notes: null, created_at: '',
      },
      lines: [{ description: 'Werkzaamheden', quantity, unit_price: unitPrice, vat_rate: vatRate, total }],
    },
  });
  for (const next of status === 'paid' ? ['sent', 'paid'] : status === 'sent' ? ['sent'] : []) {
    await call(driver, 'update_invoice_status', { invoiceId: created.id, status: next });
  }
  return created;
}

async function paidExpense(driver, company, description, category, date, amount, vatRate) {
  const vat = Math.round((amount * vatRate) / 100);
  const expense = await call(driver, 'create_expense_with_lines', {
    request: {
      expense: {
        id: '', company_id: company.id, business_id: null, date, description, amount, vat_amount: vat, category,
        payment_method: 'bank_transfer', receipt_path: null, notes: null, paid_at: null, created_at: '',
      },
      lines: [{ description, quantity: 1, unit_price: amount, vat_rate: vatRate, total: amount }],
    },
  });
  await call(driver, 'mark_expense_as_paid', { expenseId: expense.id });
}

const xpathText = (text) => JSON.stringify(text);

// The text of the smallest shown card (or tile) that shows this text.
async function cardText(driver, text) {
  const el = await shown(
    driver,
    By.xpath(`//*[normalize-space(text())=${xpathText(text)}]/ancestor::div[contains(@class,'card') or contains(@class,'rounded-xl')][1]`),
    `the card ${text}`,
  );
  return (await driver.executeScript('return arguments[0].innerText', el)).replace(/\s+/g, ' ').trim();
}

// Waits for the card to show its figures: a page draws its cards before the
// figures are in (zeros, or those of the period before), then fills them in.
async function cardShows(driver, text, pattern) {
  let seen;
  try {
    await waitFor(`${text}: ${pattern}`, async () => pattern.test((seen = await cardText(driver, text))));
  } catch (e) {
    throw new Error(`${e.message}; the card shows: ${seen}`);
  }
}

// Chooses an option of the select with this label, once the page shows it
// (a choice can bring another select: "Kwartaal" comes with the period).
async function choose(driver, label, option) {
  const select = `//select[@aria-label=${xpathText(label)} or @id=//label[normalize-space()=${xpathText(label)}]/@for]`;
  await (await shown(driver, By.xpath(`${select}/option[normalize-space()=${xpathText(option)}]`), `${option} in ${label}`)).click();
}

const showsText = (driver, text) =>
  waitFor(text, async () => (await driver.findElements(By.xpath(`//*[contains(normalize-space(.), ${xpathText(text)})]`))).length > 0);

describe('the figures pages', () => {
  let user;
  let session;
  let company;
  let nl;

  before(async () => {
    user = makeUser();
    session = await startDriven(user);
    const { driver } = session;
    company = await onboard(driver, user);
    nl = await call(driver, 'create_business', { business: business(company, 'Bakkerij Jansen', 'NL', 'NL123456789B01') });
    const de = await call(driver, 'create_business', { business: business(company, 'Müller GmbH', 'Duitsland', 'DE123456789') });
    const us = await call(driver, 'create_business', { business: business(company, 'Acme Inc.', 'Verenigde Staten', null) });
    const odd = await call(driver, 'create_business', { business: business(company, 'Atlantis Trading', 'Atlantis', null) });
    await invoice(driver, company, nl, `${year}-01-15`, 10, 9500, 21, 'paid');
    await invoice(driver, company, nl, `${year}-02-10`, 1, 20000, 9, 'sent');
    await invoice(driver, company, de, `${year}-02-20`, 1, 150000, 0, 'paid');
    await invoice(driver, company, us, `${year}-03-05`, 1, 80000, 0, 'sent');
    await invoice(driver, company, nl, `${year}-03-10`, 1, 10000, 21, 'draft');
    await invoice(driver, company, odd, `${year}-03-15`, 1, 10000, 21, 'sent');
    await paidExpense(driver, company, 'Laptop', 'Apparatuur', `${year}-01-20`, 120000, 21);
    await paidExpense(driver, company, 'Treinreis', 'Reiskosten', `${year}-02-05`, 5000, 9);
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  // Each test starts on a page loaded anew, which also reads what was seeded
  // after the page first loaded.
  beforeEach(() => startOnDashboard(session.driver));

  test('the dashboard shows its cards and the five newest invoices', async () => {
    const { driver } = session;
    // The cards fill in once the figures are read.
    await cardShows(driver, 'Openstaande Facturen', /€ 1\.139,00/);
    await cardShows(driver, 'Omzet deze Maand', /€ 2\.450,00 excl\. BTW/);
    await cardShows(driver, 'Uitgaven deze Maand', /€ 1\.250,00 excl\. BTW/);
    await cardShows(driver, 'Recente Facturen', new RegExp(`INV-${year}-0005 € 121,00 Bakkerij Jansen Concept 10-03-${year}`));
    const recent = await cardText(driver, 'Recente Facturen');
    assert.match(recent, /Laatste 5 facturen/);
    const numbers = recent.match(/INV-\d{4}-\d{4}/g);
    assert.deepEqual(numbers, [6, 5, 4, 3, 2].map((n) => `INV-${year}-000${n}`));
    assert.match(recent, /Atlantis Trading/);
    await showsText(driver, 'Omzet & Uitgaven');
    await waitFor('the chart', async () => (await driver.findElements(By.css('.recharts-area-curve'))).length === 2);
    await saveScreenshot(driver, 'figures-dashboard');

    await (await buttonNamed(driver, 'Bekijk alle')).click();
    await byTestId(driver, 'page-invoices');
  });

  test('the reports page shows the year and a quarter on payment date', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-reports')).click();
    await cardShows(driver, `Totale Omzet ${year}`, /€ 2\.450,00/);
    await cardShows(driver, 'Totale Uitgaven', /€ 1\.250,00/);
    await cardShows(driver, 'Winst/Verlies', /€ 1\.200,00/);
    await cardShows(driver, 'Categorie Details', /Apparatuur € 1\.200,00 Reiskosten € 50,00/);
    await waitFor('the bars and slices', async () =>
      (await driver.findElements(By.css('.recharts-bar-rectangle'))).length > 0 && (await driver.findElements(By.css('.recharts-pie-sector'))).length === 2);
    await saveScreenshot(driver, 'figures-reports');

    // Everything was paid this month, so its quarter is the one there is.
    const quarter = Math.floor(new Date().getMonth() / 3) + 1;
    await choose(driver, 'Periode', 'Kwartaal');
    await showsText(driver, `Omzet Kwartaal ${quarter} ${year} (op betaaldatum, excl. BTW)`);
    await cardShows(driver, `Omzet Q${quarter} ${year}`, /€ 2\.450,00/);
  });

  test('the VAT page shows the rubrics, the payable and the warnings of the first quarter', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-vat')).click();
    await showsText(driver, 'BTW Voorbereiding');
    await choose(driver, 'Periode', 'Kwartaal');
    await choose(driver, 'Kwartaal', 'Q1 (jan–mrt)');
    await showsText(driver, `Periode: Q1 ${year}`);

    // Atlantis is no country we know: its 21 % stays owed in 1a, with warnings.
    await cardShows(driver, '1a — 21%', /Omzet € 1\.050,00 • BTW € 220,50/);
    await cardShows(driver, '1b — 9%', /Omzet € 200,00 • BTW € 18,00/);
    await cardShows(driver, '3a — Niet-EU export omzet', /Omzet € 800,00 • BTW € 0,00/);
    await cardShows(driver, '3b — EU B2B (ICP, verlegd) omzet', /Omzet € 1\.500,00 • BTW € 0,00/);
    await cardShows(driver, 'Totaal aftrekbare BTW', /€ 256,50/);
    await cardShows(driver, 'Verschuldigde BTW (BTW over omzet)', /€ 238,50/);
    await cardShows(driver, 'Terug te vragen van Belastingdienst', /€ 18,00/);
    const warnings = await cardText(driver, 'Waarschuwingen (4)');
    assert.match(warnings, /- RUBRIC2_NOT_CALCULATED Rubriek 2/);
    assert.match(warnings, /- RUBRIC4_NOT_CALCULATED Rubriek 4/);
    assert.match(warnings, new RegExp(`- MISSING_BUSINESS_COUNTRY Factuur INV-${year}-0006: land ontbreekt bij relatie`));
    assert.match(warnings, new RegExp(`- INCONSISTENT_VAT_RATE_FOR_FOREIGN Factuur INV-${year}-0006: niet-NL relatie met 21% BTW`));

    // The 1a list, and an invoice opened from it.
    await (await shown(driver, By.xpath(`//button[.//*[normalize-space(text())='1a — 21%']]`), 'the button of 1a')).click();
    await cardShows(driver, '1a — 21%', new RegExp(`INV-${year}-0001 € 199,50 15-01-${year} • basis € 950,00 • NL binnenland 21%`));
    await saveScreenshot(driver, 'figures-vat');
    await (await buttonNamed(driver, 'Open factuur')).click();
    await byTestId(driver, 'front-invoice_editor');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-vat');
  });

  test('each figures page reads again what a screen over it stored, keeping its period', async () => {
    const { driver } = session;
    const editorClosed = () =>
      waitFor('the editor to close', async () => (await driver.findElements(By.css('[data-testid="front-invoice_editor"]'))).length === 0);
    const today = new Date().toISOString().slice(0, 10);
    // Covers the page with a new invoice from the menu, stores an invoice
    // meanwhile as that editor would, and goes back to the page.
    async function storedUnder(date, status) {
      await pressKeys(session.pid, 'ctrl+shift+i');
      await byTestId(driver, 'front-invoice_editor');
      await invoice(driver, company, nl, date, 1, 10000, 21, status);
      await (await buttonNamed(driver, 'Terug')).click();
      await editorClosed();
    }

    // The VAT page on the first quarter.
    await (await byTestId(driver, 'nav-vat')).click();
    await choose(driver, 'Periode', 'Kwartaal');
    await choose(driver, 'Kwartaal', 'Q1 (jan–mrt)');
    await showsText(driver, `Periode: Q1 ${year}`);
    await cardShows(driver, '1a — 21%', /Omzet € 1\.050,00 • BTW € 220,50/);

    // Read again (the page shows "Laden..." meanwhile), it stays on that quarter.
    await storedUnder(`${year}-01-20`, 'sent');
    await cardShows(driver, '1a — 21%', /Omzet € 1\.150,00 • BTW € 241,50/);
    await showsText(driver, `Periode: Q1 ${year}`);

    await (await byTestId(driver, 'nav-dashboard')).click();
    await cardShows(driver, 'Openstaande Facturen', /€ 1\.260,00/);
    await storedUnder(today, 'sent');
    await cardShows(driver, 'Openstaande Facturen', /€ 1\.381,00/);

    await (await byTestId(driver, 'nav-reports')).click();
    await cardShows(driver, `Totale Omzet ${year}`, /€ 2\.450,00/);
    await storedUnder(today, 'paid');
    await cardShows(driver, `Totale Omzet ${year}`, /€ 2\.550,00/);
  });
});

describe('a payment made just after local midnight on the first of the month', () => {
  let user;
  let session;

  // Kiritimati is fourteen hours ahead of UTC all year: 00:30 there on the
  // first of its current month is still the previous day, and month, in UTC.
  const ahead = 14 * 3600_000;
  const local = new Date(Date.now() + ahead);
  const localYear = local.getUTCFullYear();
  const paidAt = new Date(Date.UTC(localYear, local.getUTCMonth(), 1, 0, 30) - ahead).toISOString().replace('.000Z', '+00:00');

  before(async () => {
    user = makeUser();
    user.env.TZ = 'Pacific/Kiritimati';
    session = await startDriven(user);
    const { driver } = session;
    const company = await onboard(driver, user);
    const relation = await call(driver, 'create_business', { business: business(company, 'Bakkerij Jansen', 'NL', null) });
    await invoice(driver, company, relation, `${localYear}-01-01`, 1, 78000, 21, 'paid');
    await paidExpense(driver, company, 'Treinreis', 'Reiskosten', `${localYear}-01-01`, 12100, 0);
    const database = path.join(user.home, 'Administratie', 'ledgrin.db');
    execFileSync('sqlite3', [database, `UPDATE invoices SET paid_at = '${paidAt}'; UPDATE expenses SET paid_at = '${paidAt}';`]);
  });

  after(async () => {
    await session?.stop();
    user?.remove();
  });

  test('counts in that month and year on the dashboard and the reports page', async () => {
    const { driver } = session;
    await (await byTestId(driver, 'nav-reports')).click();
    await cardShows(driver, `Totale Omzet ${localYear}`, /€ 780,00/);
    await cardShows(driver, 'Totale Uitgaven', /€ 121,00/);
    await (await byTestId(driver, 'nav-dashboard')).click();
    await cardShows(driver, 'Omzet deze Maand', /€ 780,00 excl\. BTW/);
    await cardShows(driver, 'Uitgaven deze Maand', /€ 121,00 excl\. BTW/);
  });
});

describe('the VAT page stepped through the years by the keyboard', () => {
  const program = onboardedProgram();
  const month = String(new Date().getMonth() + 1).padStart(2, '0');
  // An invoice of 100 euros this year, 200 the year before, and so on back,
  // each in this month, so the quarter the page opens on holds one of each year.
  const years = [0, 1, 2, 3, 4].map((back) => year - back);
  const figures = (y) => {
    const n = year - y + 1;
    return `Omzet € ${n}00,00 • BTW € ${n * 21},00`;
  };

  before(async () => {
    const { driver } = program.session;
    const company = await call(driver, 'get_company');
    const nl = await call(driver, 'create_business', { business: business(company, 'Bakkerij Jansen', 'NL', 'NL123456789B01') });
    for (const [back, y] of years.entries()) await invoice(driver, company, nl, `${y}-${month}-01`, 1, (back + 1) * 10000, 21, 'sent');
  });

  test('one Down on "Jaar" steps one year and three quick Downs three, the choices and the focus staying', async () => {
    const { driver, pid } = program.session;
    await (await byTestId(driver, 'nav-vat')).click();
    const quarter = `Q${Math.floor(new Date().getMonth() / 3) + 1}`;
    const shows = (y) =>
      waitFor(`the figures of ${y}`, async () =>
        (await driver.findElements(By.xpath(`//strong[normalize-space()=${xpathText(`${quarter} ${y}`)}]`))).length > 0 &&
        (await cardText(driver, '1a — 21%')).includes(figures(y)));
    await shows(year);

    // From "Ververs" the next Tab stop is "Jaar". From here on the page must
    // keep its heading and that same field, whatever loads.
    await driver.executeScript('arguments[0].focus()', await buttonNamed(driver, 'Ververs'));
    await pressKeys(pid, 'Tab');
    const focusedYear = () => driver.executeScript("return document.activeElement === document.getElementById('vat-year')");
    await waitFor('the focus on "Jaar"', focusedYear);
    await driver.executeScript(`
      const main = document.querySelector('[data-testid="page-vat"]');
      const select = document.getElementById('vat-year');
      const kept = () => select.isConnected && [...main.querySelectorAll('h1')].some((h) => h.textContent === 'BTW Voorbereiding');
      window.__vatKept = { select, always: kept() };
      new MutationObserver(() => (window.__vatKept.always &&= kept())).observe(main, { childList: true, subtree: true });`);
    const kept = () => driver.executeScript("return window.__vatKept.always && document.getElementById('vat-year') === window.__vatKept.select");

    await pressKeys(pid, 'Down');
    await shows(years[1]);
    await pressKeys(pid, 'Down', 'Down', 'Down');
    await shows(years[4]);
    assert.equal(await driver.executeScript("return document.getElementById('vat-year').value"), String(years[4]));
    assert.ok(await focusedYear(), 'the focus stays on "Jaar"');
    assert.ok(await kept(), 'the heading and "Jaar" stay on the page while the years load');
  });
});
