// A date typed as bookkeepers type it, into every editor's date field and the
// conversion dialog's, with real keys, the real clipboard and the X selection:
// a press and "31012027", Tab and "310127", the calendar by keys, a press
// after a pick in it, Ctrl+V, the middle button, and a day that does not
// exist, each read back as stored; a date typed at once after a pick, and a
// paste over a part of the date selected.
// Under "MM/DD/YYYY" the field shows and reads the month first; under
// "YYYY-MM-DD" a two-digit first group is no year, and a day and month that
// can be two dates are refused naming both. With the program's clock set, a
// day and month alone are of the year meant: a document's own date at most
// about a month ahead, else the most recent; "Geldig tot" the first such day
// on or after the quote's date. Ctrl+Z takes a paste back, a date typed after
// Up replaces the whole date, and an empty field's hint reads clearly in both
// themes.
import { beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { By } from 'selenium-webdriver';
import {
  buttonNamed,
  byTestId,
  call,
  clickAt,
  fieldByLabel,
  inScreen,
  onboardedProgram,
  pageAtRest,
  pointAt,
  pressKeys,
  saveScreenshot,
  shown,
  startOnDashboard,
  typeKeys,
  waitFor,
} from '../lib/harness.mjs';
import { paintedTexts } from '../lib/pixels.mjs';

const pad = (n) => String(n).padStart(2, '0');
const localIso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

// The X clipboard or primary selection holding this text, as a copy elsewhere leaves it.
const copy = (text, selection = 'clipboard') =>
  execFileSync('xclip', ['-selection', selection], { input: text, stdio: ['pipe', 'ignore', 'ignore'] });

// The steps of a date field shared by the tests of the program `program` runs.
function fieldSteps(program) {
  const driver = () => program.session.driver;
  const pid = () => program.session.pid;

  // Opens the row holding `text` on a list page (and the tab, if given) in its editor.
  async function openRow(nav, page, text, screen, tab) {
    await (await byTestId(driver(), nav)).click();
    await byTestId(driver(), page);
    if (tab) {
      await waitFor(`the tab ${tab}`, async () => {
        const [button] = await driver().findElements(By.xpath(`//button[@role="tab"][starts-with(normalize-space(.), ${JSON.stringify(tab)})]`));
        return button?.click().then(() => true, () => false);
      });
    }
    await waitFor(`the row of ${text} opened`, async () => {
      const [cell] = await driver().findElements(By.xpath(`//tbody/tr/td[contains(., ${JSON.stringify(text)})]`));
      return cell?.click().then(() => true, () => false);
    });
    await byTestId(driver(), screen);
  }

  const field = (label) => fieldByLabel(driver(), label);
  const shownText = async (label) => (await field(label)).getAttribute('value');
  const focusedId = () => driver().executeScript('return document.activeElement?.id ?? null');

  // A real press on the field: its whole date is selected, so what is typed next replaces it.
  async function pressOn(label) {
    const input = await field(label);
    await clickAt(driver(), pid(), input);
    const id = await input.getAttribute('id');
    await waitFor(`${label} focused, its text selected`, () =>
      driver().executeScript(
        'const f = document.activeElement; return f?.id === arguments[0] && f.selectionStart === 0 && f.selectionEnd === f.value.length;',
        id,
      ),
    );
  }

  // The focus on the stop before the field, then Tab into it.
  async function tabInto(label) {
    const input = await field(label);
    await driver().executeScript(
      `const field = arguments[0];
       const stops = [...field.closest('[data-testid^="front-"], [role="dialog"]').querySelectorAll('input, select, textarea, button')]
         .filter((e) => !e.disabled && e.tabIndex >= 0 && e.offsetParent !== null);
       stops[stops.indexOf(field) - 1].focus();`,
      input,
    );
    await pressKeys(pid(), 'Tab');
    assert.equal(await focusedId(), await input.getAttribute('id'), `Tab reaches ${label}`);
  }

  async function save(screen) {
    const button = await inScreen(driver(), screen, By.xpath('.//button[normalize-space(.)="Opslaan"][not(@disabled)]'));
    await clickAt(driver(), pid(), button);
  }

  const storedAs = (kind, date) => waitFor(`${kind.kind} stored as ${date}`, async () => (await kind.stored()) === date);

  // Each step entered into the kind's field and saved: the date stored, and shown (day first) once read back.
  async function storeEach(kind, steps) {
    for (const [how, date, enter] of steps) {
      try {
        await enter();
        await save(kind.screen);
        await storedAs(kind, date);
        // The quote editor goes back to its list once it has stored.
        if (kind.closesOnSave) await kind.open();
        await pageAtRest(driver());
        assert.equal(await shownText(kind.label), `${date.slice(8)}-${date.slice(5, 7)}-${date.slice(0, 4)}`, 'the date shown');
      } catch (e) {
        await saveScreenshot(driver(), `dates-${kind.kind.replace(/\W+/g, '-')}`);
        e.message = `${how}: ${e.message}`;
        throw e;
      }
    }
  }

  // A press on the field, then `text` typed.
  const typedInto = (label, text) => async () => {
    await pressOn(label);
    await typeKeys(pid(), text);
  };

  // With the program's clock set: the page's local day is [year, month, day].
  async function pageDayIs(day) {
    const pageToday = await driver().executeScript('const d = new Date(); return [d.getFullYear(), d.getMonth() + 1, d.getDate()];');
    assert.deepEqual(pageToday, day, "the page's clock starts on the program's day (libfaketime, which make deps installs)");
  }

  // An expense dated `date` made through the bridge, as a kind whose field is its "Datum".
  async function expenseKind(description, date) {
    const company = await call(driver(), 'get_company');
    const expense = await call(driver(), 'create_expense_with_lines', {
      request: {
        expense: {
          id: '', company_id: company.id, business_id: null, date, description, amount: 10000,
          vat_amount: 2100, category: 'Kantoorbenodigdheden', payment_method: 'card', receipt_path: null, notes: null, paid_at: null, created_at: '',
        },
        lines: [{ id: '', expense_id: '', description, quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
      },
    });
    return {
      kind: 'the expense date',
      label: 'Datum *',
      screen: 'front-expense_editor',
      open: () => openRow('nav-expenses', 'page-expenses', description, 'front-expense_editor'),
      stored: async () => (await call(driver(), 'get_expenses')).find((e) => e.id === expense.id).date,
    };
  }

  return { driver, pid, openRow, field, shownText, pressOn, tabInto, save, storedAs, storeEach, typedInto, pageDayIs, expenseKind };
}

describe('a date typed, pasted or picked', () => {
  const program = onboardedProgram();
  const { driver, pid, openRow, field, shownText, pressOn, tabInto, save, storedAs, storeEach } = fieldSteps(program);
  let company;
  let customer;
  const records = {};

  const line = (description) => ({ description, quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 });
  const quote = (subject) =>
    call(driver(), 'create_offerte_with_lines', {
      request: {
        offerte: {
          company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: '2026-11-16',
          valid_until: '2099-12-31', subject, intro_text: null, outro_text: null, notes: null,
        },
        lines: [line(subject)],
      },
    });

  // One administration for every test: records each test finds by their own texts.
  async function setUp() {
    company = await call(driver(), 'get_company');
    customer = await call(driver(), 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Drukkerij Noord', trade_name: null, legal_form: null, address: null,
        country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
        is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    const invoice = (description, status) =>
      call(driver(), 'create_invoice_with_lines', {
        request: {
          invoice: {
            id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
            invoice_date: '2026-11-16', due_date: '2026-12-16', status, subtotal: 10000, vat_total: 2100,
            total: 12100, paid_at: null, sent_at: null, notes: description, created_at: '',
          },
          lines: [line(description)],
        },
      });
    records.invoice = await invoice('Folders', 'draft');
    const credited = await invoice('Posters', 'draft');
    await call(driver(), 'update_invoice_status', { invoiceId: credited.id, status: 'sent' });
    records.creditNote = await call(driver(), 'create_credit_note_with_lines', {
      request: { original_invoice_id: credited.id, credit_note_date: '2026-11-20', notes: null, lines: [line('Posters')] },
    });
    records.quote = await quote('Huisstijl');
    records.expense = await call(driver(), 'create_expense_with_lines', {
      request: {
        expense: {
          id: '', company_id: company.id, business_id: null, date: '2026-11-16', description: 'Papier', amount: 12100,
          vat_amount: 2100, category: 'Kantoorbenodigdheden', payment_method: 'card', receipt_path: null, notes: null, paid_at: null, created_at: '',
        },
        lines: [{ id: '', expense_id: '', ...line('Papier') }],
      },
    });
  }

  beforeEach(async () => {
    if (!company) await setUp();
    await startOnDashboard(driver());
  });

  const kinds = [
    {
      kind: 'the invoice date',
      label: 'Factuurdatum *',
      screen: 'front-invoice_editor',
      open: () => openRow('nav-invoices', 'page-invoices', records.invoice.invoice_number, 'front-invoice_editor'),
      stored: async () => (await call(driver(), 'get_invoices')).find((i) => i.id === records.invoice.id).invoice_date,
    },
    {
      kind: 'the credit-note date',
      label: 'Creditnotadatum *',
      screen: 'front-credit_note_editor',
      open: () => openRow('nav-invoices', 'page-invoices', records.creditNote.credit_note_number, 'front-credit_note_editor', 'Creditnota'),
      stored: async () => (await call(driver(), 'get_credit_notes')).find((c) => c.id === records.creditNote.id).credit_note_date,
    },
    {
      kind: 'the quote date',
      label: 'Offertedatum',
      screen: 'front-offerte_editor',
      open: () => openRow('nav-offertes', 'page-offertes', records.quote.offerte_number, 'front-offerte_editor'),
      stored: async () => (await call(driver(), 'get_offertes')).find((o) => o.id === records.quote.id).offerte_date,
      closesOnSave: true,
    },
    {
      kind: "the quote's valid-until date",
      label: 'Geldig tot',
      screen: 'front-offerte_editor',
      open: () => openRow('nav-offertes', 'page-offertes', records.quote.offerte_number, 'front-offerte_editor'),
      stored: async () => (await call(driver(), 'get_offertes')).find((o) => o.id === records.quote.id).valid_until,
      closesOnSave: true,
    },
    {
      kind: 'the expense date',
      label: 'Datum *',
      screen: 'front-expense_editor',
      open: () => openRow('nav-expenses', 'page-expenses', 'Papier', 'front-expense_editor'),
      stored: async () => (await call(driver(), 'get_expenses')).find((e) => e.id === records.expense.id).date,
    },
  ];

  for (const kind of kinds) {
    test(`${kind.kind}: typed in one go, picked in the calendar, pasted, or a day that does not exist`, async () => {
      await kind.open();
      const { label, screen } = kind;
      const steps = [
        ['a press and "31012027"', '2027-01-31', async () => { await pressOn(label); await typeKeys(pid(), '31012027'); }],
        ['Alt+Down, Left and Enter', '2027-01-30', async () => { await pressOn(label); await pressKeys(pid(), 'alt+Down'); await pressKeys(pid(), 'Left', 'Return'); }],
        ['Tab and "310127"', '2027-01-31', async () => { await tabInto(label); await typeKeys(pid(), '310127'); }],
        ['a pick in the calendar, then a press and "29012027"', '2027-01-29', async () => {
          await pressOn(label);
          await pressKeys(pid(), 'alt+Down');
          await shown(driver(), By.css('[role="dialog"] [role="grid"]'));
          await pressKeys(pid(), 'Right', 'Return');
          await waitFor('the calendar closed', async () => (await driver().findElements(By.css('[role="grid"]'))).length === 0);
          await pressOn(label);
          await typeKeys(pid(), '29012027');
        }],
        ['the calendar button, Up and Space', '2027-01-22', async () => {
          await clickAt(driver(), pid(), await inScreen(driver(), screen, By.xpath(`.//*[@id=//label[normalize-space(.)=${JSON.stringify(label)}]/@for]/following-sibling::button[@aria-label="Kalender"]`)));
          await shown(driver(), By.css('[role="dialog"] [role="grid"]'));
          await pressKeys(pid(), 'Up', 'space');
        }],
        ['"31-01-2027" pasted by Ctrl+V', '2027-01-31', async () => { copy('31-01-2027'); await pressOn(label); await pressKeys(pid(), 'ctrl+v'); }],
        ['"2027-01-30" pasted by the middle button', '2027-01-30', async () => {
          // Copied elsewhere, then the middle button on the field, which has no focus yet.
          await driver().executeScript('document.activeElement?.blur()');
          copy('2027-01-30', 'primary');
          await pointAt(driver(), pid(), await field(label));
          execFileSync('xdotool', ['click', '2']);
          await waitFor('the selection pasted', async () => (await shownText(label)) === '2027-01-30');
          // The field's old date, replaced, has not taken the X selection's place.
          const primary = () => execFileSync('xclip', ['-o', '-selection', 'primary']).toString();
          await waitFor('the X selection kept', async () => primary() === '2027-01-30');
        }],
      ];
      await storeEach(kind, steps);

      await pressOn(label);
      await typeKeys(pid(), '29-02-2027');
      await save(screen);
      const refusal = `De datum 29-02-2027 bij ${label.replace(' *', '')} bestaat niet.`;
      await inScreen(driver(), screen, By.xpath(`.//*[contains(text(), ${JSON.stringify(refusal)})]`));
      assert.equal(await (await field(label)).getAttribute('aria-invalid'), 'true');
      assert.equal(await kind.stored(), '2027-01-30');
    });
  }

  test('the conversion dialog: its due date typed, pasted, or picked after a day that does not exist', async () => {
    const tomorrow = new Date();
    tomorrow.setDate(tomorrow.getDate() + 1);
    const cases = [
      ['a press and "31012027"', '2027-01-31', async () => { await pressOn('Vervaldatum'); await typeKeys(pid(), '31012027'); }],
      ['Tab and "310127"', '2027-01-31', async () => { await tabInto('Vervaldatum'); await typeKeys(pid(), '310127'); }],
      ['"31-01-2027" pasted by Ctrl+V', '2027-01-31', async () => { copy('31-01-2027'); await pressOn('Vervaldatum'); await pressKeys(pid(), 'ctrl+v'); }],
      ['"29-02-2027" refused, then Alt+Down, Right and Enter', localIso(tomorrow), async () => {
        await pressOn('Vervaldatum');
        await typeKeys(pid(), '29-02-2027');
        await convert();
        await shown(driver(), By.xpath(`//*[@role="dialog"]//*[contains(., "De datum 29-02-2027 bij Vervaldatum bestaat niet.")]`));
        // The calendar opens on today when the field holds no date.
        await pressOn('Vervaldatum');
        await pressKeys(pid(), 'alt+Down');
        await shown(driver(), By.css('[role="dialog"] [role="grid"]'));
        await pressKeys(pid(), 'Right', 'Return');
      }],
    ];
    const convert = async () => clickAt(driver(), pid(), await shown(driver(), By.xpath('//*[@role="dialog"]//button[normalize-space(.)="Omzetten naar factuur"]')));
    for (const [n, [how, date, enter]] of cases.entries()) {
      const accepted = await quote(`Omzetting ${n}`);
      for (const newStatus of ['verstuurd', 'geaccepteerd']) await call(driver(), 'update_offerte_status', { offerteId: accepted.id, newStatus });
      await startOnDashboard(driver());
      await openRow('nav-offertes', 'page-offertes', accepted.offerte_number, 'front-offerte_editor');
      await (await buttonNamed(driver(), 'Naar factuur')).click();
      const term = await shown(driver(), By.css('[role="dialog"] select[aria-label="Termijn"]'));
      await (await term.findElement(By.xpath('./option[normalize-space(.)="Aangepast"]'))).click();
      await waitFor('the date field enabled', async () => (await field('Vervaldatum')).isEnabled());
      try {
        await enter();
        await convert();
        await byTestId(driver(), 'front-invoice_editor');
      } catch (e) {
        await saveScreenshot(driver(), 'dates-conversion');
        e.message = `${how}: ${e.message}`;
        throw e;
      }
      const converted = await waitFor('the quote converted', async () => (await call(driver(), 'get_offertes')).find((o) => o.id === accepted.id).invoice_id);
      const invoice = (await call(driver(), 'get_invoices')).find((i) => i.id === converted);
      assert.equal(invoice.due_date, date, how);
    }
  });

  // The first kind's editor opened afresh under another "Datumformaat", which
  // is set back afterwards; `body` is given the kind and its stored date.
  const underDateFormat = async (format, body) => {
    const stored = await call(driver(), 'get_company');
    await call(driver(), 'update_company', { company: { ...stored, date_format: format } });
    try {
      await startOnDashboard(driver());
      const [kind] = kinds;
      await kind.open();
      await body(kind, await kind.stored());
    } finally {
      await call(driver(), 'update_company', { company: stored });
    }
  };

  test('under "MM/DD/YYYY" the field shows the month first and reads "01022027" as 2 January', () =>
    underDateFormat('MM/DD/YYYY', async (kind, before) => {
      assert.equal(await shownText(kind.label), `${before.slice(5, 7)}/${before.slice(8)}/${before.slice(0, 4)}`);
      await pressOn(kind.label);
      await typeKeys(pid(), '01022027');
      await pressKeys(pid(), 'Tab');
      assert.equal(await shownText(kind.label), '01/02/2027');
      await save(kind.screen);
      await storedAs(kind, '2027-01-02');
    }));

  test('the invoice date: a date typed at once after a pick by Return, Space or a press, and a paste over the part selected', async () => {
    const [kind] = kinds;
    const { label, screen } = kind;
    await kind.open();
    const calendarOpen = () => shown(driver(), By.css('[role="dialog"] [role="grid"]'));
    const calendarClosed = () => waitFor('the calendar closed', async () => (await driver().findElements(By.css('[role="grid"]'))).length === 0);
    // Back in the field after the pick, its whole date selected.
    const wholeSelected = () =>
      waitFor('the field focused, its whole date selected', () =>
        driver().executeScript('const f = document.activeElement; return f?.tagName === "INPUT" && f.value.length === 10 && f.selectionStart === 0 && f.selectionEnd === 10;'),
      );
    // The part of the field's text selected by the keys, once the page has had them.
    const selecting = async (keys, part) => {
      await pressKeys(pid(), ...keys);
      const selected = await driver().executeScript('const f = document.activeElement; return f.value.slice(f.selectionStart, f.selectionEnd);');
      assert.equal(selected, part, 'the part selected');
    };
    const typedAfter = (pick, text) => async () => {
      await pick();
      await calendarClosed();
      await wholeSelected();
      await typeKeys(pid(), text);
    };
    await storeEach(kind, [
      ['Tab, Alt+Down, Right and Return, then "31-01-2027"', '2027-01-31', typedAfter(async () => {
        await tabInto(label);
        await pressKeys(pid(), 'alt+Down');
        await calendarOpen();
        await pressKeys(pid(), 'Right', 'Return');
      }, '31-01-2027')],
      ['Alt+Down, Left and Space, then "28-01-2027"', '2027-01-28', typedAfter(async () => {
        await pressOn(label);
        await pressKeys(pid(), 'alt+Down');
        await calendarOpen();
        await pressKeys(pid(), 'Left', 'space');
      }, '28-01-2027')],
      ['the calendar button and a press on a day, then "27-01-2027"', '2027-01-27', typedAfter(async () => {
        await clickAt(driver(), pid(), await inScreen(driver(), screen, By.xpath(`.//*[@id=//label[normalize-space(.)=${JSON.stringify(label)}]/@for]/following-sibling::button[@aria-label="Kalender"]`)));
        await clickAt(driver(), pid(), await shown(driver(), By.css('[role="dialog"] [data-day="2027-01-20"]')));
      }, '27-01-2027')],
      ['"16-11-2025" typed', '2025-11-16', async () => { await pressOn(label); await typeKeys(pid(), '16-11-2025'); }],
      ['"01-02" pasted over the selected "16-11"', '2025-02-01', async () => {
        copy('01-02');
        await pressOn(label);
        await selecting(['Home', ...Array(5).fill('shift+Right')], '16-11');
        await pressKeys(pid(), 'ctrl+v');
      }],
      ['"16-11-2026" typed', '2026-11-16', async () => { await pressOn(label); await typeKeys(pid(), '16-11-2026'); }],
      ['"2027" pasted over the selected year', '2027-11-16', async () => {
        copy('2027');
        await pressOn(label);
        await selecting(['End', ...Array(4).fill('shift+Left')], '2026');
        await pressKeys(pid(), 'ctrl+v');
      }],
    ]);
  });

  test("the calendar's weekday names and the days of the months beside read at 4.5:1 or more in the light and the dark theme", async () => {
    const [kind] = kinds;
    await kind.open();
    const theme = () => driver().executeScript('return document.documentElement.classList.contains("dark") ? "dark" : "light"');
    // January 2027 starts on a Friday: its first week holds 28 to 31 December.
    await pressOn(kind.label);
    await typeKeys(pid(), '15-01-2027');
    await pressKeys(pid(), 'alt+Down');
    const panel = await shown(driver(), By.xpath('//*[@role="dialog"][.//*[@role="grid"]]'));
    const weekdays = await panel.findElements(By.css('th'));
    const beside = await panel.findElements(By.css('[data-day^="2026-12-"]'));
    const ownDay = await panel.findElement(By.css('[data-day="2027-01-20"]'));
    assert.equal(beside.length, 4);
    for (const shownTheme of ['light', 'dark']) {
      if ((await theme()) !== shownTheme) await pressKeys(pid(), 'ctrl+shift+d');
      await waitFor(`the ${shownTheme} theme`, async () => (await theme()) === shownTheme);
      const surface = await driver().executeScript('return getComputedStyle(arguments[0]).backgroundColor.match(/\\d+/g).slice(0, 3).join()', panel);
      // Looked at until the theme's change is painted: every box on the panel's own ground.
      let painted;
      await waitFor(`the ${shownTheme} theme painted`, async () =>
        (painted = await paintedTexts(driver(), [...weekdays, ...beside, ownDay])).every((p) => p.ground.join() === surface),
      );
      const lowest = (from, to) => Math.min(...painted.slice(from, to).map((p) => p.contrast));
      const figures = { weekdays: lowest(0, 7), beside: lowest(7, 11), ownDays: painted[11].contrast };
      console.log(`${shownTheme} theme, lowest contrast against the panel: ${Object.entries(figures).map(([k, v]) => `${k} ${v.toFixed(2)}:1`).join(', ')}`);
      assert.ok(figures.weekdays >= 4.5, `the weekday names read at ${figures.weekdays.toFixed(2)}:1 in the ${shownTheme} theme`);
      assert.ok(figures.beside >= 4.5, `the days of December read at ${figures.beside.toFixed(2)}:1 in the ${shownTheme} theme`);
    }
    await pressKeys(pid(), 'Escape');
    await pressKeys(pid(), 'ctrl+shift+d');
    await waitFor('the light theme again', async () => (await theme()) === 'light');
  });

  test("an empty field's hint reads at 4.5:1 or more against the field in the light and the dark theme", async () => {
    const kind = kinds.find((k) => k.kind === 'the expense date');
    await kind.open();
    const theme = () => driver().executeScript('return document.documentElement.classList.contains("dark") ? "dark" : "light"');
    await pressOn(kind.label);
    await pressKeys(pid(), 'BackSpace', 'Tab');
    const date = await field(kind.label);
    assert.equal(await date.getAttribute('value'), '');
    assert.equal(await date.getAttribute('placeholder'), 'dd-mm-jjjj');
    const calendarButton = await date.findElement(By.xpath('./following-sibling::button[@aria-label="Kalender"]'));
    const notes = await inScreen(driver(), kind.screen, By.css('textarea[placeholder="Extra informatie..."]'));
    assert.equal(await notes.getAttribute('value'), '');
    // Each in view in its turn, its hint looked at until the theme's change is painted: the field on its own ground.
    const hintContrast = async (what, element, without = []) => {
      await driver().executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
      const ground = await driver().executeScript('return getComputedStyle(arguments[0]).backgroundColor.match(/\\d+/g).slice(0, 3).join()', element);
      let painted;
      await waitFor(`${what} painted on its ground`, async () => {
        [painted] = await paintedTexts(driver(), [element], without);
        return painted.ground.join() === ground;
      });
      return painted.contrast;
    };
    for (const shownTheme of ['light', 'dark']) {
      if ((await theme()) !== shownTheme) await pressKeys(pid(), 'ctrl+shift+d');
      await waitFor(`the ${shownTheme} theme`, async () => (await theme()) === shownTheme);
      const dateHint = await hintContrast('"dd-mm-jjjj"', date, [calendarButton]);
      const notesHint = await hintContrast('"Extra informatie..."', notes);
      console.log(`${shownTheme} theme, the hint against its field: date ${dateHint.toFixed(2)}:1, notes ${notesHint.toFixed(2)}:1`);
      assert.ok(dateHint >= 4.5, `"dd-mm-jjjj" reads at ${dateHint.toFixed(2)}:1 in the ${shownTheme} theme`);
      assert.ok(notesHint >= 4.5, `"Extra informatie..." reads at ${notesHint.toFixed(2)}:1 in the ${shownTheme} theme`);
    }
    await pressKeys(pid(), 'ctrl+shift+d');
    await waitFor('the light theme again', async () => (await theme()) === 'light');
  });

  test('under "YYYY-MM-DD" a two-digit first group is no year: "31-01-27" and "310127" are refused with the dates they can be, "15-02-30" is 15 February 2030', () =>
    underDateFormat('YYYY-MM-DD', async (kind, before) => {
      assert.equal(await shownText(kind.label), before);
      for (const typed of ['31-01-27', '310127']) {
        await pressOn(kind.label);
        await typeKeys(pid(), typed);
        await save(kind.screen);
        const refusal = `De datum ${typed} bij Factuurdatum kan 2027-01-31 of 2031-01-27 zijn. Typ de datum als jjjj-mm-dd.`;
        await inScreen(driver(), kind.screen, By.xpath(`.//*[contains(text(), ${JSON.stringify(refusal)})]`));
        assert.equal(await kind.stored(), before, `${typed} stores nothing`);
      }
      await pressOn(kind.label);
      await typeKeys(pid(), '15-02-30');
      await pressKeys(pid(), 'Tab');
      assert.equal(await shownText(kind.label), '2030-02-15');
      await save(kind.screen);
      await storedAs(kind, '2030-02-15');
    }));
});

// An expense's date typed as day and month alone, with the program's clock on
// a day: in January, December's receipts are entered for the fourth quarter;
// at the end of August, March's.
for (const { day, typed } of [
  { day: [2027, 1, 10], typed: [['31-12', '2026-12-31'], ['0201', '2027-01-02'], ['3112', '2026-12-31']] },
  { day: [2028, 8, 31], typed: [['0103', '2028-03-01'], ['2902', '2028-02-29']] },
]) {
  const clock = new Date(day[0], day[1] - 1, day[2], 12);
  describe(`a day and month typed with the program's clock on ${localIso(clock)}`, () => {
    const program = onboardedProgram({ clock });
    const { driver, storeEach, typedInto, pageDayIs, expenseKind } = fieldSteps(program);

    test(typed.map(([text, stored]) => `"${text}" is ${stored}`).join(', '), async () => {
      await pageDayIs(day);
      const kind = await expenseKind('Bon', localIso(clock));
      await startOnDashboard(driver());
      await kind.open();
      await storeEach(kind, typed.map(([text, stored]) => [`"${text}"`, stored, typedInto(kind.label, text)]));
    });
  });
}

describe("a day and month typed with the program's clock on 17 December 2026, and a paste undone", () => {
  // 17 December 2026, midday: last June's receipts are entered before the year's end.
  const program = onboardedProgram({ clock: new Date(2026, 11, 17, 12) });
  const { driver, pid, openRow, field, shownText, pressOn, save, storedAs, storeEach, typedInto, pageDayIs, expenseKind } = fieldSteps(program);
  let company;
  let customer;
  let kind;

  beforeEach(async () => {
    if (!company) {
      await pageDayIs([2026, 12, 17]);
      company = await call(driver(), 'get_company');
      customer = await call(driver(), 'create_business', {
        business: {
          id: '', company_id: company.id, name: 'Drukkerij Zuid', trade_name: null, legal_form: null, address: null,
          country: 'NL', vat_number: null, kvk_number: null, website: null, email: null, phone: null, payment_term: null,
          is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
        },
      });
      kind = await expenseKind('Bon juni', '2026-12-17');
    }
    await startOnDashboard(driver());
  });

  test('an expense\'s "Datum": "1506" and "1806" are this June, "0501" the coming January', async () => {
    await kind.open();
    await storeEach(kind, [
      ['"1506"', '2026-06-15', typedInto(kind.label, '1506')],
      ['"1806"', '2026-06-18', typedInto(kind.label, '1806')],
      ['"0501"', '2027-01-05', typedInto(kind.label, '0501')],
    ]);
  });

  test('"Geldig tot" is the first such day on or after the quote\'s own date, as the form shows it', async () => {
    const quoteOf = async (subject) => {
      const made = await call(driver(), 'create_offerte_with_lines', {
        request: {
          offerte: {
            company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: '2026-12-17',
            valid_until: '2027-01-16', subject, intro_text: null, outro_text: null, notes: null,
          },
          lines: [{ description: subject, quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
        },
      });
      await startOnDashboard(driver());
      await openRow('nav-offertes', 'page-offertes', made.offerte_number, 'front-offerte_editor');
      return async () => (await call(driver(), 'get_offertes')).find((o) => o.id === made.id);
    };
    const stored = await quoteOf('Geldig na december');
    await typedInto('Geldig tot', '1506')();
    await save('front-offerte_editor');
    await waitFor('"Geldig tot" stored as 2027-06-15', async () => (await stored()).valid_until === '2027-06-15');

    // The quote's date typed first, in the same form: "Geldig tot" follows it, not the stored one.
    const moved = await quoteOf('Geldig na juni');
    await typedInto('Offertedatum', '0106')();
    await typedInto('Geldig tot', '0107')();
    await save('front-offerte_editor');
    await waitFor('the quote stored as 1 June to 1 July 2026', async () => {
      const quote = await moved();
      return quote.offerte_date === '2026-06-01' && quote.valid_until === '2026-07-01';
    });
  });

  test('an invoice\'s custom due date follows its date, and the conversion dialog\'s follows today: "1506" is next June', async () => {
    const line = { description: 'Folders', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 };
    const invoice = await call(driver(), 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: customer.id, contact_id: null, invoice_number: '',
          invoice_date: '2026-12-17', due_date: '2027-01-17', status: 'draft', subtotal: 10000, vat_total: 2100,
          total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [line],
      },
    });
    await startOnDashboard(driver());
    await openRow('nav-invoices', 'page-invoices', invoice.invoice_number, 'front-invoice_editor');
    const choose = async (select, option) => (await (await shown(driver(), By.css(select))).findElement(By.xpath(`./option[normalize-space(.)=${JSON.stringify(option)}]`))).click();
    await choose('select[aria-label="Betalingstermijn"]', 'Aangepast');
    await waitFor('the due date enabled', async () => (await field('Vervaldatum *')).isEnabled());
    await typedInto('Vervaldatum *', '1506')();
    await save('front-invoice_editor');
    await waitFor('the due date stored as 2027-06-15', async () => (await call(driver(), 'get_invoices')).find((i) => i.id === invoice.id).due_date === '2027-06-15');

    const quote = await call(driver(), 'create_offerte_with_lines', {
      request: {
        offerte: {
          company_id: company.id, business_id: customer.id, contact_id: null, offerte_date: '2026-06-01',
          valid_until: '2027-06-01', subject: 'Omzetting', intro_text: null, outro_text: null, notes: null,
        },
        lines: [line],
      },
    });
    for (const newStatus of ['verstuurd', 'geaccepteerd']) await call(driver(), 'update_offerte_status', { offerteId: quote.id, newStatus });
    await startOnDashboard(driver());
    await openRow('nav-offertes', 'page-offertes', quote.offerte_number, 'front-offerte_editor');
    await (await buttonNamed(driver(), 'Naar factuur')).click();
    await choose('[role="dialog"] select[aria-label="Termijn"]', 'Aangepast');
    await waitFor('the date field enabled', async () => (await field('Vervaldatum')).isEnabled());
    await typedInto('Vervaldatum', '1506')();
    await clickAt(driver(), pid(), await shown(driver(), By.xpath('//*[@role="dialog"]//button[normalize-space(.)="Omzetten naar factuur"]')));
    const converted = await waitFor('the quote converted', async () => (await call(driver(), 'get_offertes')).find((o) => o.id === quote.id).invoice_id);
    assert.equal((await call(driver(), 'get_invoices')).find((i) => i.id === converted).due_date, '2027-06-15');
  });

  test('under "YYYY-MM-DD" "0501" is refused naming 1 May and 5 January, "2812" is 28 December', async () => {
    const stored = await call(driver(), 'get_company');
    await call(driver(), 'update_company', { company: { ...stored, date_format: 'YYYY-MM-DD' } });
    try {
      await startOnDashboard(driver());
        await kind.open();
      const before = await kind.stored();
      await typedInto(kind.label, '0501')();
      await save(kind.screen);
      const refusal = 'De datum 0501 bij Datum kan 2026-05-01 of 2027-01-05 zijn. Typ de datum als jjjj-mm-dd.';
      await inScreen(driver(), kind.screen, By.xpath(`.//*[contains(text(), ${JSON.stringify(refusal)})]`));
      assert.equal(await kind.stored(), before, '"0501" stores nothing');
      await typedInto(kind.label, '2812')();
      await pressKeys(pid(), 'Tab');
      assert.equal(await shownText(kind.label), '2026-12-28');
      await save(kind.screen);
      await storedAs(kind, '2026-12-28');
    } finally {
      await call(driver(), 'update_company', { company: stored });
    }
  });

  test('Ctrl+Z takes a paste back and Ctrl+Shift+Z puts it in again; after Up a date typed replaces the whole date', async () => {
    await kind.open();
    const shows = (text) => waitFor(`the field showing ${text}`, async () => (await shownText(kind.label)) === text);
    // Over the whole date, selected, a paste of `pasted` taken back.
    const pastedAndTakenBack = async (pasted, before) => {
      copy(pasted);
      await pressKeys(pid(), 'ctrl+a', 'ctrl+v');
      await shows(pasted);
      await pressKeys(pid(), 'ctrl+z');
      await shows(before);
    };
    await storeEach(kind, [
      // Typed first: the save stores only a date other than the one stored.
      ['"16-11-2026" typed, "31-01-2027" pasted over it and taken back', '2026-11-16', async () => {
        await typedInto(kind.label, '16-11-2026')();
        await pastedAndTakenBack('31-01-2027', '16-11-2026');
      }],
      ['Up, then "31012027"', '2027-01-31', async () => {
        await pressOn(kind.label);
        await pressKeys(pid(), 'Up');
        await shows('17-11-2026');
        await typeKeys(pid(), '31012027');
      }],
      ['"28-02-2027" pasted, taken back and put in again', '2027-02-28', async () => {
        await pressOn(kind.label);
        await pastedAndTakenBack('28-02-2027', '31-01-2027');
        await pressKeys(pid(), 'ctrl+shift+z');
        await shows('28-02-2027');
      }],
    ]);
    assert.equal(await (await field(kind.label)).getAttribute('aria-invalid'), null);
  });
});
