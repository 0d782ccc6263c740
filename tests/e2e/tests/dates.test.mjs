// A date typed as bookkeepers type it, into every editor's date field and the
// conversion dialog's, with real keys, the real clipboard and the X selection:
// a press and "31012027", Tab and "310127", the calendar by keys, a press
// after a pick in it, Ctrl+V, the middle button, and a day that does not
// exist, each read back as stored.
// Under "MM/DD/YYYY" the field shows and reads the month first.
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

const pad = (n) => String(n).padStart(2, '0');
const localIso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

// The X clipboard or primary selection holding this text, as a copy elsewhere leaves it.
const copy = (text, selection = 'clipboard') =>
  execFileSync('xclip', ['-selection', selection], { input: text, stdio: ['pipe', 'ignore', 'ignore'] });

describe('a date typed, pasted or picked', () => {
  const program = onboardedProgram();
  const driver = () => program.session.driver;
  const pid = () => program.session.pid;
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
        }],
      ];
      for (const [how, date, enter] of steps) {
        try {
          await enter();
          await save(screen);
          await storedAs(kind, date);
          // The quote editor goes back to its list once it has stored.
          if (kind.closesOnSave) await kind.open();
          await pageAtRest(driver());
          assert.equal(await shownText(label), `${date.slice(8)}-${date.slice(5, 7)}-${date.slice(0, 4)}`, 'the date shown');
        } catch (e) {
          await saveScreenshot(driver(), `dates-${kind.kind.replace(/\W+/g, '-')}`);
          e.message = `${how}: ${e.message}`;
          throw e;
        }
      }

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

  test('under "MM/DD/YYYY" the field shows the month first and reads "01022027" as 2 January', async () => {
    const stored = await call(driver(), 'get_company');
    await call(driver(), 'update_company', { company: { ...stored, date_format: 'MM/DD/YYYY' } });
    try {
      await startOnDashboard(driver());
      const [kind] = kinds;
      await kind.open();
      const before = await kind.stored();
      assert.equal(await shownText(kind.label), `${before.slice(5, 7)}/${before.slice(8)}/${before.slice(0, 4)}`);
      await pressOn(kind.label);
      await typeKeys(pid(), '01022027');
      await pressKeys(pid(), 'Tab');
      assert.equal(await shownText(kind.label), '01/02/2027');
      await save(kind.screen);
      await storedAs(kind, '2027-01-02');
    } finally {
      await call(driver(), 'update_company', { company: stored });
    }
  });
});
