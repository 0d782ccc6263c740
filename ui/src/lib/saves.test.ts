import { describe, expect, it } from 'vitest';
import { installBridge } from '../test/fakeBridge';
import { getCompany, updateCompany } from './commands';
import { asSave, ENDING_TEXT } from './saves';
import { testCompany } from '../test/company';

describe('a press that stores, as one save', () => {
  it('is begun before its first step and ended after its last, stored or failed', async () => {
    const bridge = installBridge({ get_company: testCompany, update_company: () => Promise.reject('database is locked') });
    const seen: string[] = [];
    const saved = asSave(async () => {
      seen.push(...bridge.saves);
      await updateCompany(await getCompany());
    });
    await expect(saved).rejects.toBe('database is locked');
    expect(seen).toEqual(['begin 1']);
    expect(bridge.names()).toEqual(['get_company', 'update_company']);
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
  });

  it('starts nothing once the program is ending', async () => {
    const bridge = installBridge({ save_begin: null });
    window.__ledgrin!.invoke = (name: string) =>
      name === 'save_begin' ? Promise.reject(ENDING_TEXT) : Promise.resolve(null);
    let ran = false;
    await expect(
      asSave(async () => {
        ran = true;
      }),
    ).rejects.toBe(ENDING_TEXT);
    expect(ran).toBe(false);
    expect(bridge.calls).toEqual([]);
  });

  it('still stores where the mark itself fails', async () => {
    installBridge();
    window.__ledgrin!.invoke = (name: string) =>
      name === 'save_begin' ? Promise.reject('Command save_begin not found') : Promise.resolve(name);
    await expect(asSave(() => updateCompany(testCompany))).resolves.toBe('update_company');
  });
});
