// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DISK_FULL } from '../../lib/failureText';
import * as format from '../../lib/format';
import { DEFAULT_OFFERTE_OUTRO } from '../../lib/offerteTexts';
import { ScreenShownContext } from '../../lib/screenShown';
import type { Company } from '../../lib/types';
import { testCompany } from '../../test/company';
import { installBridge } from '../../test/fakeBridge';
import { byText, click, render, settle, typeText, unmountAll } from '../../test/render';
import { SettingsPage } from './SettingsPage';

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const page = () => render(<SettingsPage dispatch={() => {}} />);
const save = () => click(byText('button', 'Opslaan'));

describe('the save sequence', () => {
  it('stores the company, then the quote texts, and changes the formats', async () => {
    format.setFormattingSettings({ ...testCompany, date_format: 'YYYY-MM-DD' });
    const bridge = installBridge({ get_company: testCompany, get_offerte_defaults: { intro_text: '', outro_text: null } });
    await page();
    await save();
    expect(bridge.names().slice(-2)).toEqual(['update_company', 'update_offerte_defaults']);
    // A stored empty introduction stays empty; a missing closing text is the built-in one.
    expect(bridge.calls.at(-1)?.args).toEqual({ introText: '', outroText: DEFAULT_OFFERTE_OUTRO });
    expect(format.formattingSettings).toEqual(testCompany);
    expect(byText('span', 'Opgeslagen')).not.toBeNull();
  });

  it('reports a failure of the quote texts although the company was stored, whose formats then hold', async () => {
    const old = { ...testCompany, date_format: 'YYYY-MM-DD' };
    format.setFormattingSettings(old);
    const bridge = installBridge({
      get_company: testCompany,
      get_offerte_defaults: { intro_text: null, outro_text: null },
      update_offerte_defaults: () => Promise.reject('database is locked'),
    });
    await page();
    await save();
    expect(bridge.names()).toContain('update_company');
    expect(format.formattingSettings).toEqual(testCompany);
    expect(byText('span', 'Fout bij opslaan')).not.toBeNull();
    expect(console.error).toHaveBeenCalledWith('Failed to save:', 'database is locked');
  });

  it('writes nothing when the company is refused', async () => {
    const bridge = installBridge({
      get_company: testCompany,
      get_offerte_defaults: { intro_text: null, outro_text: null },
      update_company: () => Promise.reject('De betalingstermijn mag niet negatief zijn.'),
    });
    await page();
    await save();
    expect(bridge.names()).not.toContain('update_offerte_defaults');
    expect(byText('span', 'Fout bij opslaan')).not.toBeNull();
  });

  it('is one save with the company\'s: an end as it begins refuses none of its steps', async () => {
    const bridge = installBridge({ get_company: testCompany, get_offerte_defaults: { intro_text: null, outro_text: null } });
    await page();
    bridge.endOnceBegun();
    await save();
    expect(bridge.names().slice(-3)).toEqual(['get_company', 'update_company', 'update_offerte_defaults']);
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
    expect(byText('span', 'Opgeslagen')).not.toBeNull();
  });

  it.each(['update_company', 'update_offerte_defaults'])('names a full disk as the reason %s failed', async (command) => {
    installBridge({
      get_company: testCompany,
      get_offerte_defaults: { intro_text: null, outro_text: null },
      [command]: () => Promise.reject(DISK_FULL),
    });
    await page();
    await save();
    expect(byText('span', `Fout bij opslaan: ${DISK_FULL}`)).not.toBeNull();
  });
});

describe('loading', () => {
  it('shows only "Geen bedrijf gevonden" when either answer fails', async () => {
    installBridge({ get_company: testCompany, get_offerte_defaults: () => Promise.reject('Query returned no rows') });
    const shown = await page();
    expect(shown.textContent).toBe('Geen bedrijf gevonden');
    expect(console.error).toHaveBeenCalledWith('Failed to load settings:', 'Query returned no rows');
  });
});

/** A company store that another screen may write to meanwhile, and a page that can be covered. */
async function coverablePage() {
  let stored: Company = { ...testCompany };
  const bridge = installBridge({
    get_company: () => stored,
    get_offerte_defaults: { intro_text: null, outro_text: null },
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
        <SettingsPage dispatch={() => {}} />
      </ScreenShownContext.Provider>
    );
  }
  await render(<Frame />);
  const input = (id: string) => document.getElementById(id) as HTMLInputElement;
  return {
    bridge,
    input,
    stored: () => stored,
    storeElsewhere: (change: Partial<Company>) => void (stored = { ...stored, ...change }),
    coverAndShow: async () => {
      await act(async () => setShown(false));
      await act(async () => setShown(true));
      await settle();
    },
  };
}

const DESIGN_SAVED = { invoice_template: 'classic', primary_color: '#1e40af', logo_path: 'attachments/logo.png' };

describe('another screen storing the company meanwhile', () => {
  it('is kept: a save writes only the typed fields onto the company as stored then', async () => {
    const page = await coverablePage();
    page.storeElsewhere(DESIGN_SAVED);
    await typeText(page.input('settings-phone'), '050 123 4567');
    await save();
    expect(page.stored()).toEqual({ ...testCompany, ...DESIGN_SAVED, phone: '050 123 4567' });
    expect(format.formattingSettings).toEqual(page.stored());
    // A second save starts from what the first one stored.
    page.storeElsewhere({ invoice_template: 'bold' });
    await typeText(page.input('settings-name'), 'Bakkerij De Korrel');
    await save();
    expect(page.stored()).toEqual({ ...testCompany, ...DESIGN_SAVED, invoice_template: 'bold', phone: '050 123 4567', name: 'Bakkerij De Korrel' });
  });

  it('shows on an untouched page when it shows again; typed input stays', async () => {
    const page = await coverablePage();
    page.storeElsewhere({ ...DESIGN_SAVED, phone: '010 765 4321' });
    await page.coverAndShow();
    expect(page.input('settings-phone').value).toBe('010 765 4321');

    await typeText(page.input('settings-name'), 'Bakkerij De Korrel');
    page.storeElsewhere({ phone: '020 111 2222' });
    await page.coverAndShow();
    expect(page.input('settings-name').value).toBe('Bakkerij De Korrel');
    expect(page.input('settings-phone').value).toBe('010 765 4321');
    await save();
    expect(page.stored()).toEqual({ ...testCompany, ...DESIGN_SAVED, phone: '020 111 2222', name: 'Bakkerij De Korrel' });
  });
});
