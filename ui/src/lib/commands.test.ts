import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invokeCommand } from './bridge';
import {
  archiveOfferte,
  convertOfferteToInvoice,
  createCreditNoteWithLines,
  exportOffertePdf,
  getCompany,
  getInvoiceNotifications,
  getMonthlyRevenue,
  getMonthlyRevenueForYear,
} from './commands';
import { askDialog, openFileDialog, revealInFolder, saveFileDialog } from './services';
import { recordFeature, rejectionCrashMessage, renderCrashMessage } from './telemetry';
import { installBridge } from '../test/fakeBridge';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => vi.unstubAllGlobals());

describe('argument objects', () => {
  it('sends exactly the keys each caller gives', async () => {
    const bridge = installBridge({ get_invoice_notifications: [], get_monthly_revenue: [] });
    await getCompany();
    await getInvoiceNotifications();
    await getMonthlyRevenueForYear(2024);
    await getMonthlyRevenue(2024, null, null);
    await getMonthlyRevenue(2024, 2, null);
    recordFeature('business_created');
    await settle();
    expect(bridge.calls).toEqual([
      { name: 'get_company', args: {} },
      { name: 'get_invoice_notifications', args: { daysBeforeDue: 7 } },
      { name: 'get_monthly_revenue', args: { year: 2024 } },
      { name: 'get_monthly_revenue', args: { year: 2024, quarter: null, month: null } },
      { name: 'get_monthly_revenue', args: { year: 2024, quarter: 2, month: null } },
      { name: 'telemetry_record_feature', args: { name: 'business_created', meta: null } },
    ]);
  });

  it('passes a refusal on unchanged', async () => {
    installBridge({ get_company: () => Promise.reject('Database niet beschikbaar. Herstart de app.') });
    await expect(getCompany()).rejects.toBe('Database niet beschikbaar. Herstart de app.');
  });

  it('refuses every call when the bridge is missing', async () => {
    await expect(invokeCommand('get_company')).rejects.toBe('Native bridge not available');
  });
});

describe('feature reports of the wrappers', () => {
  it.each([
    ['archive_offerte', () => archiveOfferte('q1'), 'offerte_archived'],
    ['convert_offerte_to_invoice', () => convertOfferteToInvoice('q1', null), 'offerte_converted_to_invoice'],
    ['export_offerte_pdf', () => exportOffertePdf('q1', '/tmp/q.pdf'), 'offerte_pdf_export'],
    [
      'create_credit_note_with_lines',
      () => createCreditNoteWithLines({ original_invoice_id: 'i', credit_note_date: '2025-01-01', notes: null, lines: [] }),
      'credit_note_created',
    ],
  ])('%s reports %s after success', async (command, run, feature) => {
    const bridge = installBridge({ [command]: 'answer' });
    await expect(run()).resolves.toBe('answer');
    expect(bridge.calls[1]).toEqual({ name: 'telemetry_record_feature', args: { name: feature, meta: null } });
  });

  it('a failing telemetry call does not reach the caller', async () => {
    installBridge({ telemetry_record_feature: () => Promise.reject('telemetry down') });
    await expect(archiveOfferte('q1')).resolves.toBeNull();
    await settle();
    expect(console.error).toHaveBeenCalledWith('[Telemetry] recordFeature failed:', 'telemetry down');
  });

  it('a failing command reports nothing', async () => {
    const bridge = installBridge({ archive_offerte: () => Promise.reject('Offerte niet gevonden of al gearchiveerd.') });
    await expect(archiveOfferte('q1')).rejects.toBe('Offerte niet gevonden of al gearchiveerd.');
    await settle();
    expect(bridge.names()).toEqual(['archive_offerte']);
  });
});

describe('framework services', () => {
  it.each([
    ['/home/me/data', '/home/me/data'],
    [['/home/me/a.pdf', '/home/me/b.pdf'], '/home/me/a.pdf'],
    [null, null],
    [[], null],
  ])('the open dialog answering %j gives %j', async (answer, expected) => {
    installBridge({ dialog_open_file: answer });
    expect(await openFileDialog({ directory: true, multiple: false })).toBe(expected);
  });

  it('passes the options the page gives', async () => {
    const bridge = installBridge({ dialog_ask: true, dialog_save_file: null });
    expect(await askDialog('Zeker?', { title: 'Nieuwe database', kind: 'warning' })).toBe(true);
    expect(await saveFileDialog({ defaultPath: 'INV-2025-0001.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] })).toBeNull();
    await revealInFolder('/home/me/a.pdf');
    expect(bridge.calls).toEqual([
      { name: 'dialog_ask', args: { message: 'Zeker?', title: 'Nieuwe database', kind: 'warning' } },
      {
        name: 'dialog_save_file',
        args: { options: { defaultPath: 'INV-2025-0001.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } },
      },
      { name: 'shell_reveal_in_folder', args: { paths: ['/home/me/a.pdf'] } },
    ]);
  });

  it('counts only a literal yes as yes', async () => {
    installBridge({ dialog_ask: 'true' });
    expect(await askDialog('Zeker?', { title: 't', kind: 'info' })).toBe(false);
  });
});

describe('crash texts', () => {
  it.each([
    [new Error('kapot'), 'unhandledrejection: kapot'],
    ['gewoon tekst', 'unhandledrejection: gewoon tekst'],
    [undefined, 'unhandledrejection: undefined'],
  ])('a rejection with %o', (reason, expected) => {
    expect(rejectionCrashMessage(reason)).toBe(expected);
  });

  it('a render error is its name and message', () => {
    expect(renderCrashMessage(new TypeError('x is undefined'))).toBe('TypeError: x is undefined');
  });
});
