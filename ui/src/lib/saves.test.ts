import { describe, expect, it } from 'vitest';
import { installBridge } from '../test/fakeBridge';
import { createBusiness, getCompany, updateCompany } from './commands';
import { asSave, ENDING_TEXT, PAGE_STEP } from './saves';
import { testCompany } from '../test/company';
import type { Business } from './types';

const LOCKED = 'database is locked';

describe('a press that stores, as one save', () => {
  it('is begun before its first step and ended after its last, naming the step that failed', async () => {
    const bridge = installBridge({ get_company: testCompany, update_company: () => Promise.reject(LOCKED) });
    const seen: string[] = [];
    const saved = asSave(async () => {
      seen.push(...bridge.saves);
      await updateCompany(await getCompany());
    });
    await expect(saved).rejects.toBe(LOCKED);
    expect(seen).toEqual(['begin 1']);
    expect(bridge.names()).toEqual(['get_company', 'update_company']);
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
    expect(bridge.ends).toEqual([{ id: 1, failed: { command: 'update_company', reason: LOCKED } }]);
  });

  it('ends without a failure when every step answered', async () => {
    const bridge = installBridge({ get_company: testCompany });
    await asSave(async () => updateCompany(await getCompany()));
    expect(bridge.ends).toEqual([{ id: 1 }]);
  });

  it('names the page itself when its own code failed, not an earlier command that failed alike', async () => {
    const bridge = installBridge({ get_company: () => Promise.reject(LOCKED) });
    await expect(getCompany()).rejects.toBe(LOCKED);
    await expect(
      asSave(async () => {
        throw new Error(LOCKED);
      }),
    ).rejects.toThrow(LOCKED);
    expect(bridge.ends).toEqual([{ id: 1, failed: { command: PAGE_STEP, reason: LOCKED } }]);
  });

  it('starts nothing once the program is ending', async () => {
    const bridge = installBridge();
    bridge.end();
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

describe('a save inside a save', () => {
  it('joins the one under way: an end between its steps refuses nothing and every step is sent', async () => {
    const bridge = installBridge({
      get_company: () => {
        // The end begins as the first step answers.
        bridge.end();
        return testCompany;
      },
    });
    await asSave(async (within) => {
      const company = await getCompany();
      await asSave(() => updateCompany(company), within);
      await createBusiness({ company_id: company.id } as Business);
    });
    expect(bridge.names()).toEqual(['get_company', 'update_company', 'create_business']);
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
  });

  it('reports its failure with the press, also when the press goes on without it', async () => {
    const bridge = installBridge({ update_company: () => Promise.reject(LOCKED) });
    const stored = await asSave(async (within) => {
      try {
        await asSave(() => updateCompany(testCompany), within);
        return true;
      } catch {
        return false;
      }
    });
    expect(stored).toBe(false);
    expect(bridge.ends).toEqual([{ id: 1, failed: { command: 'update_company', reason: LOCKED } }]);
  });

  it('of another press is never joined: two presses at once are two saves, each with its own failure', async () => {
    let refuseCompany = (_: string) => {};
    const bridge = installBridge({
      update_company: () => new Promise((_, reject) => (refuseCompany = reject)),
      create_business: () => Promise.reject('UNIQUE constraint failed: businesses.name'),
    });
    const first = asSave(() => updateCompany(testCompany));
    await Promise.resolve();
    const second = asSave(() => createBusiness({ company_id: testCompany.id } as Business));
    await expect(second).rejects.toBe('UNIQUE constraint failed: businesses.name');
    refuseCompany(LOCKED);
    await expect(first).rejects.toBe(LOCKED);
    expect(bridge.saves).toEqual(['begin 1', 'begin 2', 'end 2', 'end 1']);
    expect(bridge.ends).toEqual([
      { id: 2, failed: { command: 'create_business', reason: 'UNIQUE constraint failed: businesses.name' } },
      { id: 1, failed: { command: 'update_company', reason: LOCKED } },
    ]);
  });

  it('ended already is not joined: the later press begins a save of its own', async () => {
    const bridge = installBridge();
    let kept: Parameters<Parameters<typeof asSave>[0]>[0] | undefined;
    await asSave(async (within) => {
      kept = within;
    });
    await asSave(() => updateCompany(testCompany), kept);
    expect(bridge.saves).toEqual(['begin 1', 'end 1', 'begin 2', 'end 2']);
  });
});
