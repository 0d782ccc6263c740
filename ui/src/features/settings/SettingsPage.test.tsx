// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DISK_FULL } from '../../lib/failures';
import * as format from '../../lib/format';
import { DEFAULT_OFFERTE_OUTRO } from '../../lib/offerteTexts';
import { testCompany } from '../../test/company';
import { installBridge } from '../../test/fakeBridge';
import { byText, click, render, unmountAll } from '../../test/render';
import { SettingsPage } from './SettingsPage';

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const page = () => render(<SettingsPage />);
const save = () => click(byText('button', 'Opslaan'));

describe('the save sequence', () => {
  it('stores the company, then the quote texts, and only then changes the formats', async () => {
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

  it('reports a failure of the quote texts although the company was stored, and keeps the old formats', async () => {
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
    expect(format.formattingSettings).toBe(old);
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
