// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { testCompany } from '../../test/company';
import { installBridge } from '../../test/fakeBridge';
import { byText, click, render, settle, unmountAll } from '../../test/render';
import { ScreenShownContext } from '../../lib/screenShown';
import { DISK_FULL } from '../../lib/failureText';
import { ToastContext, type ToastInput } from '../../lib/toast';
import type { Company } from '../../lib/types';
import { FONT_NOT_CACHED, InvoiceCustomization, UPLOAD_FAILED } from './InvoiceCustomization';

const LOGO = 'data:image/png;base64,iVBORw0KGgo=';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  unmountAll();
  vi.unstubAllGlobals();
});

async function open(answers: Parameters<typeof installBridge>[0], company: Partial<Company> = {}) {
  const bridge = installBridge({ get_company: { ...testCompany, ...company }, ...answers });
  const toasts: ToastInput[] = [];
  const dispatch = vi.fn();
  await render(
    <ToastContext.Provider value={(t) => toasts.push(t)}>
      <InvoiceCustomization record={null} dispatch={dispatch} />
    </ToastContext.Provider>,
  );
  return { bridge, toasts, dispatch };
}

/** Types into a field or picks an option as React sees it. */
async function enter(id: string, value: string) {
  const el = document.getElementById(id) as HTMLInputElement | HTMLSelectElement;
  const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(proto, 'value')?.set?.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

const save = () => click(byText('button', 'Opslaan'));
const sent = (bridge: ReturnType<typeof installBridge>) =>
  bridge.calls.filter((c) => c.name === 'update_company').map((c) => c.args.company as Company);

describe('saving the design', () => {
  it('sends the choices, then caches the font, and says it is saved', async () => {
    const { bridge, toasts } = await open({});
    await enter('design-template', 'classic');
    await enter('design-color-accent', '#ABCDEF');
    await enter('design-color-primary', '#12345');
    await enter('design-font', 'roboto');
    await save();
    expect(sent(bridge)).toEqual([
      {
        ...testCompany,
        invoice_template: 'classic',
        primary_color: '#3b82f6',
        secondary_color: '#374151',
        accent_color: '#ABCDEF',
        invoice_font: 'roboto',
        logo_size: 60,
        logo_alignment: 'left',
        hide_company_name_in_invoice: false,
      },
    ]);
    expect(bridge.names().slice(-2)).toEqual(['update_company', 'ensure_invoice_font_cached']);
    expect(bridge.calls.at(-1)?.args).toEqual({ fontId: 'roboto' });
    expect(byText('span', 'Opgeslagen')).not.toBeNull();
    expect(toasts).toEqual([]);
  });

  it('still saves when the font cannot be downloaded, with a warning', async () => {
    const { bridge, toasts } = await open(
      { ensure_invoice_font_cached: () => Promise.reject('Failed to download font from http://127.0.0.1:9/roboto.ttf') },
      { invoice_font: 'roboto' },
    );
    await save();
    expect(sent(bridge)).toHaveLength(1);
    expect(byText('span', 'Opgeslagen')).not.toBeNull();
    expect(toasts).toEqual([{ message: FONT_NOT_CACHED, variant: 'warning' }]);
    expect(console.warn).toHaveBeenCalledWith('Could not cache invoice font for PDF:', expect.stringContaining('Failed to download'));
  });

  it('asks for no font with the standard font', async () => {
    const { bridge } = await open({}, { invoice_font: 'roboto' });
    await enter('design-font', 'default');
    await save();
    expect(sent(bridge)[0].invoice_font).toBeNull();
    expect(bridge.names()).not.toContain('ensure_invoice_font_cached');
  });

  it('shows the failure and keeps the choices', async () => {
    const { bridge } = await open({ update_company: () => Promise.reject('disk I/O error') });
    await enter('design-template', 'footer');
    await save();
    expect(byText('span', 'Fout bij opslaan')).not.toBeNull();
    expect(bridge.names()).not.toContain('ensure_invoice_font_cached');
    expect((document.getElementById('design-template') as HTMLSelectElement).value).toBe('footer');
  });

  it('names a full disk as the reason', async () => {
    await open({ update_company: () => Promise.reject(DISK_FULL) });
    await save();
    expect(byText('span', `Fout bij opslaan: ${DISK_FULL}`)).not.toBeNull();
  });
});

describe('the logo', () => {
  it('is uploaded through the dialog and stored with the next save', async () => {
    const { bridge } = await open({
      dialog_open_file: '/home/user/logo.png',
      copy_attachment: 'attachments/5f0c.png',
      get_logo_base64: LOGO,
    });
    await click(byText('span', 'Upload een logo')?.closest('button') ?? null);
    expect(bridge.calls.find((c) => c.name === 'dialog_open_file')?.args).toEqual({
      options: { directory: false, multiple: false, filters: [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg', 'svg'] }] },
    });
    expect(bridge.calls.find((c) => c.name === 'get_logo_base64')?.args).toEqual({ relativePath: 'attachments/5f0c.png' });
    expect(document.querySelectorAll(`img[src="${LOGO}"]`)).toHaveLength(2);
    await save();
    expect(sent(bridge)[0].logo_path).toBe('attachments/5f0c.png');
  });

  it('keeps the stored logo when the upload fails, and says so', async () => {
    const { bridge } = await open(
      { dialog_open_file: '/home/user/logo.bmp', copy_attachment: () => Promise.reject('Failed to copy file: denied'), get_logo_base64: LOGO },
      { logo_path: 'attachments/old.png' },
    );
    await click(document.querySelector('aside button'));
    expect(byText('div', UPLOAD_FAILED)).not.toBeNull();
    await save();
    expect(sent(bridge)[0].logo_path).toBe('attachments/old.png');
  });

  it('names a full disk as the reason the upload failed', async () => {
    await open({ dialog_open_file: '/home/user/logo.png', copy_attachment: () => Promise.reject(DISK_FULL) });
    await click(document.querySelector('aside button'));
    expect(byText('div', `Fout bij uploaden van logo. ${DISK_FULL}`)).not.toBeNull();
    expect(byText('div', UPLOAD_FAILED)).toBeNull();
  });

  it('is removed from the record, not from the folder', async () => {
    const { bridge } = await open({ get_logo_base64: LOGO }, { logo_path: 'attachments/old.png' });
    await click(byText('button', 'Logo verwijderen'));
    expect(document.querySelector('img')).toBeNull();
    await save();
    expect(sent(bridge)[0].logo_path).toBeNull();
    expect(bridge.names()).not.toContain('delete_attachment');
  });

  it('is not shown when it fails to load, while the stored path is kept', async () => {
    const { bridge } = await open({ get_logo_base64: () => Promise.reject('Failed to read file: gone') }, { logo_path: 'attachments/old.png' });
    expect(document.querySelector('img')).toBeNull();
    await save();
    expect(sent(bridge)[0].logo_path).toBe('attachments/old.png');
  });
});

describe('a logo copied into the data folder', () => {
  const deleted = (bridge: ReturnType<typeof installBridge>) =>
    bridge.calls.filter((c) => c.name === 'delete_attachment').map((c) => c.args.relativePath);
  const upload = () => click(document.querySelector('aside button'));
  const uploads = () => {
    let copies = 0;
    return { dialog_open_file: '/home/user/logo.png', copy_attachment: () => `attachments/logo-${++copies}.png`, get_logo_base64: LOGO };
  };

  it('and never saved is deleted when the screen goes, one replaced before a save at once; the saved one stays', async () => {
    const { bridge } = await open(uploads(), { logo_path: 'attachments/old.png' });
    await upload();
    await upload();
    expect(deleted(bridge)).toEqual(['attachments/logo-1.png']);
    await click(byText('button', 'Logo verwijderen'));
    expect(deleted(bridge)).toEqual(['attachments/logo-1.png', 'attachments/logo-2.png']);
    await upload();
    unmountAll();
    await settle();
    // The stored logo is left to the record.
    expect(deleted(bridge)).toEqual(['attachments/logo-1.png', 'attachments/logo-2.png', 'attachments/logo-3.png']);

    const again = (await open(uploads())).bridge;
    await upload();
    await save();
    expect(sent(again)[0].logo_path).toBe('attachments/logo-1.png');
    await upload();
    expect(deleted(again)).toEqual([]);
    unmountAll();
    await settle();
    expect(deleted(again)).toEqual(['attachments/logo-2.png']);
  });

  it('whose preview cannot be read is deleted again', async () => {
    const { bridge } = await open({ ...uploads(), get_logo_base64: () => Promise.reject('Failed to read file: gone') });
    await upload();
    expect(byText('div', UPLOAD_FAILED)).not.toBeNull();
    expect(deleted(bridge)).toEqual(['attachments/logo-1.png']);
  });

  it('is shown under way, and "Opslaan" waits for it and stores it', async () => {
    let copied = (_: string) => {};
    const { bridge } = await open({ ...uploads(), copy_attachment: () => new Promise((resolve) => (copied = resolve)) });
    await upload();
    expect(byText('span', 'logo.png wordt gekopieerd...')).not.toBeNull();
    await save();
    expect(sent(bridge)).toEqual([]);
    // The save has begun, so the program's end waits for the copy and the save.
    expect(bridge.saves).toEqual(['begin 1']);
    await act(async () => copied('attachments/big.png'));
    await settle();
    expect(sent(bridge).map((c) => c.logo_path)).toEqual(['attachments/big.png']);
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
    expect(byText('span', 'Opgeslagen')).not.toBeNull();
    expect(byText('span', 'logo.png wordt gekopieerd...')).toBeNull();
  });
});

describe('a failed load', () => {
  it('shows "Laden..." and still lets the user go back', async () => {
    const { dispatch } = await open({ get_company: () => Promise.reject('Query returned no rows') });
    await settle();
    expect(byText('p', 'Laden...')).not.toBeNull();
    expect(byText('button', 'Opslaan')).toBeNull();
    await click(document.querySelector('button[aria-label="Terug"]'));
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: 'invoice_customization' });
  });
});

describe('the settings page storing the company meanwhile', () => {
  async function coverable() {
    let stored: Company = { ...testCompany };
    installBridge({
      get_company: () => stored,
      update_company: (args: Record<string, unknown>) => {
        stored = args.company as Company;
        return null;
      },
    });
    let setShown: (shown: boolean) => void = () => {};
    function Frame() {
      const [shown, set] = useState(true);
      setShown = set;
      return (
        <ScreenShownContext.Provider value={shown}>
          <InvoiceCustomization record={null} dispatch={() => {}} />
        </ScreenShownContext.Provider>
      );
    }
    await render(
      <ToastContext.Provider value={() => {}}>
        <Frame />
      </ToastContext.Provider>,
    );
    return {
      stored: () => stored,
      storeElsewhere: (change: Partial<Company>) => void (stored = { ...stored, ...change }),
      coverAndShow: async () => {
        await act(async () => setShown(false));
        await act(async () => setShown(true));
        await settle();
      },
    };
  }
  const template = () => (document.getElementById('design-template') as HTMLSelectElement).value;
  const SETTINGS_SAVED = { phone: '050 123 4567', date_format: 'YYYY-MM-DD', default_payment_term: 14 };

  it('is kept: a save writes only the design onto the company as stored then', async () => {
    const screen = await coverable();
    screen.storeElsewhere(SETTINGS_SAVED);
    await enter('design-template', 'classic');
    await save();
    expect(screen.stored()).toMatchObject({ ...SETTINGS_SAVED, invoice_template: 'classic', primary_color: '#1e40af' });
  });

  it('shows on untouched choices when the screen shows again; chosen ones stay', async () => {
    const screen = await coverable();
    screen.storeElsewhere({ invoice_template: 'bold' });
    await screen.coverAndShow();
    expect(template()).toBe('bold');

    await enter('design-template', 'footer');
    screen.storeElsewhere({ invoice_template: 'minimal', ...SETTINGS_SAVED });
    await screen.coverAndShow();
    expect(template()).toBe('footer');
    await save();
    expect(screen.stored()).toMatchObject({ ...SETTINGS_SAVED, invoice_template: 'footer' });
  });
});
