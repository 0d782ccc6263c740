// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FrameAction } from '../../lib/navigation';
import type { Business } from '../../lib/types';
import { updateBusiness } from '../../lib/commands';
import { installBridge, listed } from '../../test/fakeBridge';
import { byText, click, render, settle, unmountAll } from '../../test/render';
import { BusinessEditor } from './BusinessEditor';
import { business } from './testRecords';

const field = (label: string) => {
  const l = byText('label', label) as HTMLLabelElement;
  return document.getElementById(l.htmlFor) as HTMLInputElement;
};

// Types into a controlled field as React sees a user do it.
async function type(label: string, value: string) {
  const input = field(label);
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  await act(async () => {
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const save = () => click(byText('button', 'Opslaan'));

/** The editor as the frame shows it on `first`; `open` opens it again, as the frame does, on another record. */
async function framed(first: Business | null, dispatch: (action: FrameAction) => void = () => {}) {
  let open: (record: Business | null) => void = () => {};
  function Frame() {
    const [opening, setOpening] = useState({ record: first, count: 1 });
    open = (record) => setOpening((o) => ({ record, count: o.count + 1 }));
    return <BusinessEditor record={opening.record} opened={opening.count} dispatch={dispatch} />;
  }
  const root = await render(<Frame />);
  return { root, open: (record: Business | null) => act(async () => open(record)) };
}

let alerts: string[];
beforeEach(() => {
  alerts = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(window, 'alert').mockImplementation((m) => void alerts.push(String(m)));
});
afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

describe('relation editor', () => {
  it('creates a relation for the company and then reports the usage event', async () => {
    const bridge = installBridge({
      get_company: { id: 'co-1' },
      create_business: (args: Record<string, unknown>) => ({ ...(args.business as Business), id: 'new' }),
    });
    const actions: FrameAction[] = [];
    await render(<BusinessEditor record={null} dispatch={(a) => actions.push(a)} />);
    await type('Bedrijfsnaam', ' Bakkerij Zoet ');
    await type('KvK-nummer', '1234 5678');
    await type('Straat', 'Laan');
    await type('Huisnummer', '3');
    await save();
    expect(bridge.names()).toEqual(['get_company', 'create_business', 'telemetry_record_feature']);
    expect(bridge.calls[1].args.business).toMatchObject({
      id: '',
      company_id: 'co-1',
      name: 'Bakkerij Zoet',
      kvk_number: '12345678',
      address: 'Laan 3',
      country: 'NL',
      is_customer: true,
      is_active: true,
    });
    expect(bridge.calls[2].args).toEqual({ name: 'business_created', meta: null });
    expect(actions).toEqual([{ type: 'saved', screen: 'business_editor' }]);
  });

  it('sends nothing when a check fails', async () => {
    const bridge = installBridge();
    await render(<BusinessEditor record={null} dispatch={() => {}} />);
    await type('Bedrijfsnaam', 'Acme');
    await type('KvK-nummer', '1234567');
    await save();
    expect(alerts).toEqual(['KvK-nummer moet uit 8 cijfers bestaan.']);
    expect(bridge.calls).toEqual([]);
  });

  it('shows a native refusal and keeps the input and the screen', async () => {
    const opened = await listed(business({ payment_term: -5, address: 'Laan 3, 1234 ABC' }));
    const bridge = installBridge({ update_business: () => Promise.reject('De betalingstermijn mag niet negatief zijn.') });
    const actions: FrameAction[] = [];
    await render(<BusinessEditor record={opened} dispatch={(a) => actions.push(a)} />);
    await type('Bedrijfsnaam', 'Acme Nieuw');
    await save();
    expect(bridge.calls[0].args.business).toEqual({ ...opened, name: 'Acme Nieuw' });
    expect(alerts).toEqual(['De betalingstermijn mag niet negatief zijn.']);
    expect(actions).toEqual([]);
    expect(field('Bedrijfsnaam').value).toBe('Acme Nieuw');
    expect((byText('button', 'Opslaan') as HTMLButtonElement).disabled).toBe(false);
  });

  it('empties the form when the menu opens a new relation over an edited one, and keeps new input after that', async () => {
    installBridge();
    const acme = await listed(business({ name: 'Acme' }));
    let open: (record: Business | null) => void = () => {};
    function Frame() {
      const [record, setRecord] = useState<Business | null>(acme);
      open = setRecord;
      return <BusinessEditor record={record} dispatch={() => {}} />;
    }
    const root = await render(<Frame />);
    expect(root.querySelector('h1')?.textContent).toBe('Relatie Bewerken');
    expect(field('Bedrijfsnaam').value).toBe('Acme');
    await act(async () => open(null));
    expect(root.querySelector('h1')?.textContent).toBe('Nieuwe Relatie Toevoegen');
    expect(field('Bedrijfsnaam').value).toBe('');
    expect(field('Klant').checked).toBe(true);
    await type('Bedrijfsnaam', 'Half getypt');
    await act(async () => open(null));
    expect(field('Bedrijfsnaam').value).toBe('Half getypt');
  });

  it('asks before another record replaces a typed name; declining keeps it, and the next opening asks again', async () => {
    const asked = [false, true];
    const bridge = installBridge({ dialog_ask: () => asked.shift() });
    const acme = await listed(business({ name: 'Acme' }));
    const { root, open } = await framed(acme);
    await type('Bedrijfsnaam', 'Acme Nieuw');
    await open(null);
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { message: 'Je hebt niet-opgeslagen wijzigingen. Weet je zeker dat je wilt sluiten zonder op te slaan?', title: 'Niet-opgeslagen wijzigingen', kind: 'warning' },
    ]);
    expect(root.querySelector('h1')?.textContent).toBe('Relatie Bewerken');
    expect(field('Bedrijfsnaam').value).toBe('Acme Nieuw');

    await open(null);
    expect(bridge.names()).toEqual(['dialog_ask', 'dialog_ask']);
    expect(root.querySelector('h1')?.textContent).toBe('Nieuwe Relatie Toevoegen');
    expect(field('Bedrijfsnaam').value).toBe('');

    // A new relation being typed is what a second "new" opens: it stays, unasked.
    await type('Bedrijfsnaam', 'Half getypt');
    await open(null);
    expect(bridge.names()).toHaveLength(2);
    expect(field('Bedrijfsnaam').value).toBe('Half getypt');
  });

  it('saved and then left for a new relation, or closed, leaves the editor shown open and as it is', async () => {
    let answer = () => {};
    installBridge({ dialog_ask: true, update_business: () => new Promise<null>((resolve) => (answer = () => resolve(null))) });
    const dispatch = vi.fn();
    const acme = await listed(business({ name: 'Acme' }));
    const { root, open } = await framed(acme, dispatch);
    await type('Bedrijfsnaam', 'Acme Nieuw');
    await save();
    await open(null);
    await type('Bedrijfsnaam', 'Bakkerij');
    await act(async () => answer());

    expect(dispatch.mock.calls).toEqual([[{ type: 'saved', screen: 'business_editor', staysOpen: true }]]);
    expect(root.querySelector('h1')?.textContent).toBe('Nieuwe Relatie Toevoegen');
    expect(field('Bedrijfsnaam').value).toBe('Bakkerij');

    // Closed while its save waits: the answer does not close the next one.
    const acmeAgain = await listed(business({ name: 'Acme' }));
    await open(acmeAgain);
    await type('Bedrijfsnaam', 'Acme BV');
    await save();
    unmountAll();
    await act(async () => answer());
    expect(dispatch.mock.calls.at(-1)).toEqual([{ type: 'saved', screen: 'business_editor', staysOpen: true }]);
  });

  it('opened on a relation listed before a save of it went out, shows "Laden..." until it has read the relation as stored', async () => {
    let answer = () => {};
    const stored = business({ name: 'Acme', phone: '010 1234567' });
    const bridge = installBridge({ get_businesses: () => new Promise((resolve) => (answer = () => resolve([stored]))) });
    const acme = await listed(business({ name: 'Acme' }));
    await updateBusiness(stored);
    const root = await render(<BusinessEditor record={acme} dispatch={() => {}} />);
    expect(root.querySelector('[aria-busy="true"]')?.textContent).toBe('Laden...');
    expect(root.querySelector('input')).toBeNull();

    await act(async () => answer());
    await settle();
    expect(bridge.names()).toEqual(['update_business', 'get_businesses']);
    expect(field('Algemeen telefoonnummer').value).toBe('010 1234567');
    await type('Website', 'www.acme.nl');
    await save();
    expect(bridge.calls[2].args.business).toEqual({ ...stored, website: 'www.acme.nl' });
  });

  it('read anew for one opening, leaves the next one as it is when the read answers', async () => {
    let answer = () => {};
    installBridge({ get_businesses: () => new Promise((resolve) => (answer = () => resolve([business({ name: 'Acme Oud' })]))) });
    const acme = await listed(business({ name: 'Acme' }));
    await updateBusiness(acme);
    const { root, open } = await framed(acme);
    await open(null);
    await settle();
    await type('Bedrijfsnaam', 'Bakkerij');
    await act(async () => answer());
    await settle();
    expect(root.querySelector('h1')?.textContent).toBe('Nieuwe Relatie Toevoegen');
    expect(field('Bedrijfsnaam').value).toBe('Bakkerij');
  });
});
