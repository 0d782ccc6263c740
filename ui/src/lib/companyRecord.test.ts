import { describe, expect, it } from 'vitest';
import { testCompany } from '../test/company';
import { installBridge } from '../test/fakeBridge';
import { getCompany } from './commands';
import { afterCompanySaves, storeCompanyChanges } from './companyRecord';

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('a read of the company while a save of it runs', () => {
  it.each([
    ['stores', () => null],
    ['fails', () => Promise.reject('database is locked')],
  ])('comes once the save %s, after its write', async (_, written) => {
    let write = () => {};
    const bridge = installBridge({
      get_company: testCompany,
      update_company: () => new Promise((resolve) => (write = () => resolve(written()))),
    });
    const saved = storeCompanyChanges(testCompany, { ...testCompany, name: 'Bakkerij Anders' }).catch(() => {});
    const read = afterCompanySaves(getCompany);
    await settled();
    expect(bridge.names()).toEqual(['get_company', 'update_company']);

    write();
    await Promise.all([saved, read]);
    expect(bridge.names()).toEqual(['get_company', 'update_company', 'get_company']);
    expect(bridge.calls[1].args.company).toMatchObject({ name: 'Bakkerij Anders' });
  });
});
