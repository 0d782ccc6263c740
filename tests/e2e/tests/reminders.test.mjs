// The bell lists a sent invoice that falls due tomorrow; opening it marks it
// read; invoices marked paid leave it at once.
import fs from 'node:fs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { buttonNamed, byTestId, call, inScreen, invoke, makeUser, onboard, saveScreenshot, shown, startDriven, waitFor } from '../lib/harness.mjs';

// A local calendar date, as the program counts due days.
function localDate(daysFromToday) {
  const d = new Date();
  d.setDate(d.getDate() + daysFromToday);
  return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'), String(d.getDate()).padStart(2, '0')];
}

test('a sent invoice due tomorrow is in the bell, and opening it marks it read', async (t) => {
  const user = makeUser();
  const session = await startDriven(user);
  const { driver } = session;
  try {
    const company = await onboard(driver, user);
    const business = await call(driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Van Dijk Installaties', trade_name: null, legal_form: 'bv',
        address: null, country: null, vat_number: null, kvk_number: null, website: null, email: null, phone: null,
        payment_term: null, is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    const [y, m, d] = localDate(1);
    const created = await invoke(driver, 'create_invoice_with_lines', {
      request: {
        invoice: {
          id: '', company_id: company.id, business_id: business.id, contact_id: null, invoice_number: '',
          invoice_date: localDate(0).join('-'), due_date: `${y}-${m}-${d}`, status: 'draft',
          subtotal: 100000, vat_total: 21000, total: 121000, paid_at: null, sent_at: null, notes: null, created_at: '',
        },
        lines: [{ description: 'Onderhoud installatie', quantity: 1, unit_price: 100000, vat_rate: 21, total: 100000 }],
      },
    });
    if (created.error === 'Command create_invoice_with_lines not found') {
      t.skip('this build has no invoice commands yet');
      return;
    }
    assert.ok(created.value, created.error);
    const invoice = created.value;
    await call(driver, 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });

    // Opening the panel loads the list again.
    const bell = await byTestId(driver, 'notification-bell');
    await bell.click();
    const panel = await byTestId(driver, 'notification-panel');
    const entry = await waitFor('the invoice in the bell', async () => {
      const text = await panel.getText();
      return text.includes(`Factuur ${invoice.invoice_number}`) && text;
    });
    for (const part of ['Nieuw', 'Vervalt over 1 dag', `Vervaldatum: ${d}-${m}-${y}`, '€ 1.210,00'])
      assert.ok(entry.includes(part), `${JSON.stringify(part)} in ${JSON.stringify(entry)}`);
    assert.equal(await bell.getAttribute('aria-label'), 'Notificaties (1 ongelezen)');
    await saveScreenshot(driver, 'notification-bell');

    await (await inScreen(driver, 'notification-panel', By.xpath(`.//button[contains(., ${JSON.stringify(invoice.invoice_number)})]`))).click();
    await byTestId(driver, 'front-invoice_editor');
    // The editor loads the invoice first; its bar comes with the form.
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-invoices');
    const label = await (await byTestId(driver, 'notification-bell')).getAttribute('aria-label');
    assert.equal(label, 'Notificaties');
  } finally {
    await session.stop();
    user.remove();
  }
});

test('the bell follows invoices marked paid, from the list and from the editor', async () => {
  const user = makeUser();
  const session = await startDriven(user);
  const { driver } = session;
  const answer = (...answers) => fs.writeFileSync(user.answersFile, JSON.stringify(answers));
  try {
    const company = await onboard(driver, user);
    const business = await call(driver, 'create_business', {
      business: {
        id: '', company_id: company.id, name: 'Van Dijk Installaties', trade_name: null, legal_form: 'bv',
        address: null, country: null, vat_number: null, kvk_number: null, website: null, email: null, phone: null,
        payment_term: null, is_customer: true, is_supplier: false, notes: null, is_active: true, created_at: '',
      },
    });
    const sentInvoice = async (days) => {
      const invoice = await call(driver, 'create_invoice_with_lines', {
        request: {
          invoice: {
            id: '', company_id: company.id, business_id: business.id, contact_id: null, invoice_number: '',
            invoice_date: localDate(0).join('-'), due_date: localDate(days).join('-'), status: 'draft',
            subtotal: 10000, vat_total: 2100, total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '',
          },
          lines: [{ description: 'Onderhoud', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 }],
        },
      });
      await call(driver, 'update_invoice_status', { invoiceId: invoice.id, status: 'sent' });
      return invoice;
    };
    const first = await sentInvoice(2);
    const second = await sentInvoice(3);
    // Stored behind the page's back: the page starts afresh to read them.
    await driver.navigate().refresh();
    const label = async () => (await byTestId(driver, 'notification-bell')).getAttribute('aria-label');
    await waitFor('two due', async () => (await label()) === 'Notificaties (2 ongelezen)');

    await (await byTestId(driver, 'nav-invoices')).click();
    await byTestId(driver, 'page-invoices');
    answer(true);
    const inRow = `//tr[td[contains(., ${JSON.stringify(first.invoice_number)})]]//*[@aria-label="Markeer als betaald"]`;
    await (await shown(driver, By.xpath(inRow), `"Markeer als betaald" of ${first.invoice_number}`)).click();
    await waitFor('one due', async () => (await label()) === 'Notificaties (1 ongelezen)');

    await (await byTestId(driver, 'nav-dashboard')).click();
    await (await shown(driver, By.xpath(`//button[.//span[normalize-space(.)=${JSON.stringify(second.invoice_number)}]]`), `${second.invoice_number} on the dashboard`)).click();
    await byTestId(driver, 'front-invoice_editor');
    answer(true);
    await (await buttonNamed(driver, 'Markeer betaald')).click();
    await waitFor('paid', async () => (await call(driver, 'get_invoices')).every((i) => i.status === 'paid'));
    // The editor draws its bar anew once it has the answer: "Terug" is pressed on the bar drawn after it.
    await buttonNamed(driver, 'Betaald');
    await (await buttonNamed(driver, 'Terug')).click();
    await byTestId(driver, 'page-dashboard');
    await waitFor('none due', async () => (await label()) === 'Notificaties');
  } finally {
    await session.stop();
    user.remove();
  }
});
