import { afterEach, describe, expect, it, vi } from 'vitest';
import { asStored, isAsStored } from './asStored';
import { call, type CommandName } from './commandTable';
import {
  createBusiness,
  exportInvoicePdf,
  getBusinessContacts,
  getBusinesses,
  getCompany,
  getCreditNotes,
  getExpenseCategories,
  getExpenses,
  getInvoices,
  getOffertes,
  updateBusiness,
} from './commands';
import type { Business } from './types';
import { installBridge, listed } from '../test/fakeBridge';

afterEach(() => vi.unstubAllGlobals());

const business = (name: string, phone: string | null = null) => ({ id: 'b1', name, phone }) as Business;

/**
 * A bridge that, as the command thread, answers one call after the other in
 * the order sent; an update may be held until `held.update` resolves.
 */
function relationsBridge(held: { update?: Promise<void> } = {}) {
  let stored = [business('Van Dijk')];
  let thread = Promise.resolve<unknown>(null);
  const inOrder = (run: () => unknown) => (thread = thread.then(run));
  return installBridge({
    get_businesses: () => inOrder(() => stored.map((b) => ({ ...b }))),
    get_company: () => inOrder(() => ({ id: 'c1' })),
    export_invoice_pdf: () => inOrder(() => '/tmp/f.pdf'),
    create_business: (args: Record<string, unknown>) => inOrder(() => ({ ...(args.business as Business), id: 'b2' })),
    update_business: (args: Record<string, unknown>) =>
      inOrder(async () => {
        await held.update;
        stored = [args.business as Business];
        return null;
      }),
  });
}

const storedPhone = async (shown: Business) =>
  (await asStored(shown, async () => (await getBusinesses()).find((b) => b.id === shown.id))).phone;

describe('an editor opened on a record a screen hands it', () => {
  it('takes a listed record as it is while no write went out since, whatever else was sent', async () => {
    const bridge = relationsBridge();
    const [listed] = await getBusinesses();
    await getCompany();
    await exportInvoicePdf('i1', '/tmp/f.pdf');
    expect(isAsStored(listed)).toBe(true);
    expect(await asStored(listed, () => Promise.reject(new Error('read')))).toBe(listed);
    expect(bridge.names()).toEqual(['get_businesses', 'get_company', 'export_invoice_pdf']);
  });

  it('reads it anew once a write went out, also one still waiting for its answer, and takes the read as stored', async () => {
    let release = () => {};
    const held = { update: new Promise<void>((resolve) => (release = resolve)) };
    const bridge = relationsBridge(held);
    const [listed] = await getBusinesses();
    const saving = updateBusiness({ ...listed, phone: '010 1234567' });
    expect(isAsStored(listed)).toBe(false);
    const opened = storedPhone(listed);
    release();
    await saving;
    expect(await opened).toBe('010 1234567');
    expect(bridge.names()).toEqual(['get_businesses', 'update_business', 'get_businesses']);
    const [again] = await getBusinesses();
    expect(isAsStored(again)).toBe(true);
  });

  it('counts a read sent before a write as older than it, though answered after it', async () => {
    relationsBridge();
    const reading = getBusinesses();
    await updateBusiness(business('Van Dijk', '06 12345678'));
    const [listed] = await reading;
    expect(isAsStored(listed)).toBe(false);
  });

  it("takes a write's own answer as stored until the next write", async () => {
    relationsBridge();
    const created = await createBusiness(business('Bakkerij Noord'));
    expect(isAsStored(created)).toBe(true);
    await updateBusiness({ ...created, phone: '010 7654321' });
    expect(isAsStored(created)).toBe(false);
  });

  it('reads a record no answer gave, such as a copy', async () => {
    relationsBridge();
    const [listed] = await getBusinesses();
    expect(isAsStored({ ...listed })).toBe(false);
    expect(await storedPhone({ ...listed, phone: 'typed' })).toBe(null);
  });

  it('fails on a record stored no more', async () => {
    installBridge({ get_businesses: [] });
    await expect(storedPhone(business('Weg'))).rejects.toThrow('no longer stored');
  });
});

describe('the writes an editor reads its record anew after', () => {
  // One record of each kind, as its list (or the company read) answers it.
  const reads = {
    company: () => getCompany(),
    business: async () => (await getBusinesses())[0],
    contact: async () => (await getBusinessContacts('b1'))[0],
    invoice: async () => (await getInvoices())[0],
    credit_note: async () => (await getCreditNotes())[0],
    offerte: async () => (await getOffertes())[0],
    expense: async () => (await getExpenses())[0],
    category: async () => (await getExpenseCategories('c1'))[0],
  };
  type Kind = keyof typeof reads;
  const every = Object.keys(reads) as Kind[];
  const one = () => [{ id: 'x1' }];

  it.each<[CommandName, Kind[]]>([
    // The settings and the design store the company and the quote texts only.
    ['update_company', ['company']],
    ['update_offerte_defaults', ['company']],
    ['update_business', ['business']],
    // A relation's contact persons go with it.
    ['delete_business', ['business', 'contact']],
    ['create_business_contact', ['contact']],
    ['update_invoice', ['invoice']],
    ['update_invoice_status', ['invoice']],
    // The quote it came from is unlinked.
    ['delete_invoice', ['invoice', 'offerte']],
    ['create_credit_note_with_lines', ['credit_note']],
    ['update_offerte', ['offerte']],
    ['convert_offerte_to_invoice', ['invoice', 'offerte']],
    ['mark_expense_as_paid', ['expense']],
    // Expenses filed under a category take its new name.
    ['update_expense_category', ['expense', 'category']],
    ['delete_expense_category', ['category']],
    // Another database: anything may differ.
    ['reinitialize_database', every],
    ['use_existing_database', every],
    ['export_invoice_pdf', []],
    ['copy_attachment', []],
    ['telemetry_set_opt_out', []],
  ])('%s: %j', async (write, readAnew) => {
    installBridge({
      get_company: () => ({ id: 'c1' }),
      get_businesses: one,
      get_business_contacts: one,
      get_invoices: one,
      get_credit_notes: one,
      get_offertes: one,
      get_expenses: one,
      get_expense_categories: one,
    });
    const held = await Promise.all(every.map((kind) => reads[kind]()));
    expect(held.every(isAsStored)).toBe(true);
    await call(write, {} as never);
    expect(every.filter((_, i) => !isAsStored(held[i]))).toEqual(readAnew);
  });

  it('counts every write against a record of no known kind', async () => {
    installBridge();
    const handed = await listed({ id: 'x1' });
    await call('update_company', {} as never);
    expect(isAsStored(handed)).toBe(false);
  });
});
