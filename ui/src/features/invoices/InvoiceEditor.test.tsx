// @vitest-environment jsdom
import { act, type Dispatch, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { call, type CommandName } from '../../lib/commandTable';
import type { FrameAction } from '../../lib/navigation';
import { ScreenShownContext } from '../../lib/screenShown';
import { ToastContext } from '../../lib/toast';
import type { Business, Company, CreditNote, Invoice, InvoiceLine } from '../../lib/types';
import { installBridge, listed } from '../../test/fakeBridge';
import { byLabel, byText, click, passThrough, settle, typeText } from '../../test/render';
import { CreditNoteEditor } from './CreditNoteEditor';
import { InvoiceEditor } from './InvoiceEditor';

// What only a component test can reach: a save that fails, a save refused
// before its command, the lines as the editor
// opens them, the frame opening the editor again while it holds input, a load
// that fails, and the editor shown again after a screen covered it.

const invoice = {
  id: 'inv-1', company_id: 'co', business_id: 'b1', contact_id: null, invoice_number: 'INV-2025-0001',
  invoice_date: '2025-03-01', due_date: '2025-03-31', status: 'draft', subtotal: 10000, vat_total: 2100,
  total: 12100, paid_at: null, sent_at: null, notes: null, created_at: '2025-03-01T10:00:00Z',
} as Invoice;
const line: InvoiceLine = { id: 'l1', invoice_id: 'inv-1', description: 'Advies', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 };
const company = { id: 'co', logo_path: null, currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' } as Company;
const customer = { id: 'b1', name: 'Van Dijk', is_customer: true } as Business;

function answers(extra: Record<string, unknown> = {}) {
  return installBridge({
    get_businesses: [customer],
    get_invoice_lines: [line],
    get_company: company,
    get_offerte_for_invoice: null,
    get_credit_notes: [],
    get_invoices: [invoice],
    ...extra,
  });
}

let root: ReturnType<typeof createRoot> | null = null;
const dispatch = vi.fn() as unknown as Dispatch<FrameAction>;

async function show(invoice: Invoice | null, opened: number, shown = true) {
  await showHanded(invoice && (await listed(invoice)), opened, shown);
}

/** Shows the editor on `record` as a screen hands it. */
async function showHanded(record: Invoice | null, opened: number, shown = true) {
  if (!root) {
    const container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  }
  await act(async () =>
    root!.render(
      <ToastContext.Provider value={() => {}}>
        <ScreenShownContext.Provider value={shown}>
          <InvoiceEditor record={record} opened={opened} dispatch={dispatch} />
        </ScreenShownContext.Provider>
      </ToastContext.Provider>,
    ),
  );
  await settle();
}

/** Shows an editor on its own, outside the frame's shown context. */
async function mount(editor: ReactElement) {
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<ToastContext.Provider value={() => {}}>{editor}</ToastContext.Provider>));
  await settle();
}

const typeNotes = (text: string) => typeText(document.getElementById('document-notes') as HTMLTextAreaElement, text);

const saveButton = () => byText('button', 'Opslaan') as HTMLButtonElement;
const pickCustomer = () =>
  act(async () => {
    const select = document.getElementById('invoice-customer') as HTMLSelectElement;
    select.value = 'b1';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
const notesValue = () => (document.getElementById('document-notes') as HTMLTextAreaElement).value;

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
});

describe('invoice editor', () => {
  it('a save that fails keeps the input unsaved, and the next save repeats it in one command', async () => {
    let writes = 0;
    const bridge = answers({
      update_invoice: () => (++writes === 1 ? Promise.reject('database is locked') : null),
    });
    await show(invoice, 1);
    await typeNotes('Graag binnen 14 dagen.');
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Advies maart');
    await click(saveButton());

    expect(document.body.textContent).toContain('Fout bij opslaan: database is locked');
    expect(notesValue()).toBe('Graag binnen 14 dagen.');
    expect(saveButton().disabled).toBe(false);

    await click(saveButton());
    const saves = bridge.calls.filter((c) => c.name.startsWith('update_invoice'));
    expect(saves.map((c) => c.name)).toEqual(['update_invoice', 'update_invoice']);
    expect(saves[1].args.invoice).toMatchObject({ notes: 'Graag binnen 14 dagen.', subtotal: 10000, vat_total: 2100, total: 12100 });
    expect(saves[1].args.lines).toEqual([
      { id: null, invoice_id: null, created_at: null, description: 'Advies maart', quantity: 1, unit_price: 10000, vat_rate: 21, total: 10000 },
    ]);
    expect(document.body.textContent).not.toContain('Fout bij opslaan');
    expect(saveButton().disabled).toBe(true);
  });

  it('a save answered after lines were changed, removed and added shows the stored lines with those changes, unsaved', async () => {
    const travel: InvoiceLine = { ...line, id: 'l2', description: 'Reiskosten', unit_price: 4000, total: 4000 };
    let answer: () => void = () => {};
    let stored = [line, travel];
    const bridge = answers({
      get_invoice_lines: () => stored,
      update_invoice: (args: { lines?: InvoiceLine[] }) =>
        new Promise<null>((resolve) => {
          answer = () => {
            stored = (args.lines ?? []).map((l, i) => ({ ...l, id: `n${i + 1}`, invoice_id: 'inv-1' }));
            resolve(null);
          };
        }),
    });
    await show(invoice, 1);
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Advies maart');
    await click(saveButton());
    expect(bridge.names()).toContain('update_invoice');

    // While the save waits: the first line edited further, the second removed, a new one added.
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Advies maart en april');
    await click(byLabel('Verwijder regel 2'));
    await click(byText('button', 'Regel toevoegen'));
    await typeText(byLabel('Omschrijving regel 2') as HTMLInputElement, 'Extra uur');
    await passThrough(byLabel('Prijs per stuk regel 2') as HTMLInputElement, '50');
    await act(async () => answer());
    await settle();

    const descriptions = () => [...document.querySelectorAll<HTMLTextAreaElement>('[aria-label^="Omschrijving regel"]')].map((t) => t.value);
    expect(descriptions()).toEqual(['Advies maart en april', 'Extra uur']);
    expect(saveButton().disabled).toBe(false);

    await click(saveButton());
    await act(async () => answer());
    await settle();
    const sent = bridge.calls.filter((c) => c.name === 'update_invoice').map((c) => (c.args.lines as InvoiceLine[]).map((l) => l.description));
    expect(sent).toEqual([
      ['Advies maart', 'Reiskosten'],
      ['Advies maart en april', 'Extra uur'],
    ]);
    expect(saveButton().disabled).toBe(true);
  });

  it('opened again while it holds input, it asks before it lets the input go', async () => {
    const asked: boolean[] = [false, true];
    const bridge = answers({ dialog_ask: () => asked.shift() });
    await show(invoice, 1);
    await typeNotes('Nog niet opgeslagen');

    await show(null, 2);
    expect(bridge.names().filter((n) => n === 'dialog_ask')).toHaveLength(1);
    expect(notesValue()).toBe('Nog niet opgeslagen');
    expect(document.body.textContent).toContain('Factuur INV-2025-0001');

    // A second "new" carries the same record, and still counts as an opening.
    await show(null, 3);
    expect(bridge.names().filter((n) => n === 'dialog_ask')).toHaveLength(2);
    expect(document.body.textContent).toContain('Nieuwe Factuur');
    expect(notesValue()).toBe('');

    // Nothing typed in the new one: opening again asks nothing.
    await show(null, 4);
    expect(bridge.names().filter((n) => n === 'dialog_ask')).toHaveLength(2);
  });

  describe('a save of a new invoice answered late', () => {
    const made = { ...invoice, id: 'inv-9', invoice_number: 'INV-2025-0009' };
    const madeLine = (l: InvoiceLine, i: number) => ({ ...l, id: `m${i + 1}`, invoice_id: 'inv-9' });

    /** A new invoice of the given lines, "Opslaan" pressed; `answer` lets the save answer. */
    async function saving(lines: [string, string][]) {
      let answer = () => {};
      let stored: InvoiceLine[] = [];
      const bridge = answers({
        dialog_ask: true,
        get_invoice_lines: () => stored,
        create_invoice_with_lines: (args: { request: { lines: InvoiceLine[] } }) =>
          new Promise<Invoice>((resolve) => {
            answer = () => {
              stored = args.request.lines.map(madeLine);
              resolve(made);
            };
          }),
        update_invoice: null,
      });
      vi.mocked(dispatch).mockClear();
      await show(null, 1);
      await pickCustomer();
      for (const [i, [description, price]] of lines.entries()) {
        if (i > 0) await click(byText('button', 'Regel toevoegen'));
        await typeText(byLabel(`Omschrijving regel ${i + 1}`) as HTMLInputElement, description);
        if (price) await passThrough(byLabel(`Prijs per stuk regel ${i + 1}`) as HTMLInputElement, price);
      }
      await click(saveButton());
      expect(bridge.names()).toContain('create_invoice_with_lines');
      const answered = async () => {
        await act(async () => answer());
        await settle();
      };
      return { bridge, answer: answered };
    }

    it('after the menu opened a new one leaves the new form as it is, and the next save makes a second invoice', async () => {
      const { bridge, answer } = await saving([['Advies', '150']]);
      await show(null, 2);
      await typeNotes('Tweede');
      await answer();

      expect(byText('h1', 'Nieuwe Factuur')).not.toBeNull();
      expect(notesValue()).toBe('Tweede');
      expect((byLabel('Omschrijving regel 1') as HTMLInputElement).value).toBe('');
      expect(byText('button', 'Verwijderen')!.hasAttribute('disabled')).toBe(true);
      // The list is read again all the same.
      expect(dispatch).toHaveBeenCalledWith({ type: 'saved', screen: 'invoice_editor' });

      await pickCustomer();
      await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Ontwerp');
      await passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement, '80');
      await click(saveButton());
      expect(bridge.names().filter((n) => n === 'create_invoice_with_lines' || n === 'update_invoice')).toEqual([
        'create_invoice_with_lines',
        'create_invoice_with_lines',
      ]);
    });

    it('keeps a price being typed below a line it drops in its line, with the focus, and the next save stores it', async () => {
      const { bridge, answer } = await saving([['Advies', '150'], ['', ''], ['Derde', '30']]);
      const price = byLabel('Prijs per stuk regel 3') as HTMLInputElement;
      await act(async () => price.focus());
      await typeText(price, '45');
      await answer();

      expect(byText('h1', 'Factuur INV-2025-0009')).not.toBeNull();
      expect(document.activeElement).toBe(price);
      expect(price.getAttribute('aria-label')).toBe('Prijs per stuk regel 2');
      expect(price.value).toBe('45');
      expect((byLabel('Omschrijving regel 2') as HTMLInputElement).value).toBe('Derde');

      await act(async () => price.blur());
      await settle();
      expect(price.value).toBe('45,00');
      expect(saveButton().disabled).toBe(false);
      await click(saveButton());
      const update = bridge.calls.find((c) => c.name === 'update_invoice')!;
      expect((update.args.lines as InvoiceLine[]).map((l) => [l.description, l.unit_price])).toEqual([
        ['Advies', 15000],
        ['Derde', 4500],
      ]);
    });
  });

  describe('an action answered after the menu opened a new invoice', () => {
    const sent = { ...invoice, status: 'sent', sent_at: '2025-03-02T10:00:00Z' } as Invoice;
    it.each([
      ['Verwijderen', invoice, 'delete_invoice'],
      ['Markeer als verzonden', invoice, 'update_invoice_status'],
      ['Markeer betaald', sent, 'update_invoice_status'],
    ])('"%s" stores and leaves the new form as it is', async (button, opened, command) => {
      let answer = () => {};
      const bridge = answers({
        dialog_ask: true,
        get_invoices: () => [opened],
        [command]: () => new Promise<null>((resolve) => (answer = () => resolve(null))),
      });
      vi.mocked(dispatch).mockClear();
      await show(opened, 1);
      await click(byText('button', button));
      expect(bridge.names()).toContain(command);
      await show(null, 2);
      await typeNotes('Tweede');
      const reads = bridge.names().length;
      await act(async () => answer());
      await settle();

      expect(byText('h1', 'Nieuwe Factuur')).not.toBeNull();
      expect(notesValue()).toBe('Tweede');
      expect(bridge.names().slice(reads)).not.toContain('get_invoice_lines');
      expect(dispatch).toHaveBeenCalledWith({ type: 'saved', screen: 'invoice_editor' });
      expect(dispatch).not.toHaveBeenCalledWith({ type: 'close', screen: 'invoice_editor' });
    });
  });

  it('opens lines exactly as stored, and passing through their fields changes nothing', async () => {
    answers({ get_invoice_lines: [{ ...line, quantity: 2.125 }] });
    await show(invoice, 1);
    const quantity = byLabel('Aantal regel 1') as HTMLInputElement;
    expect(quantity.value).toBe('2,125');
    await passThrough(quantity);
    await passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement);
    expect(quantity.value).toBe('2,125');
    expect(byText('td', '€ 212,50')).not.toBeNull();
    expect(saveButton().disabled).toBe(true);
  });

  it('an invoice stored without lines at an odd rate shows that rate in the VAT choice', async () => {
    answers({ get_invoice_lines: [] });
    await show({ ...invoice, subtotal: 10000, vat_total: 1050, total: 11050 }, 1);
    expect((byLabel('BTW regel 1') as HTMLSelectElement).selectedOptions[0].textContent).toBe('11%');
    expect(document.querySelector('[data-testid="totals"]')?.textContent).toContain('BTW (11%)€ 11,00');
  });

  it('an invoice stored without lines keeps its totals and writes no lines when only its notes change', async () => {
    const bridge = answers({ get_invoice_lines: [] });
    await show({ ...invoice, subtotal: 10000, vat_total: 1050, total: 11050 }, 1);
    await typeNotes('Alleen een notitie.');
    await click(saveButton());

    expect(bridge.names()).not.toContain('update_invoice_lines');
    const written = bridge.calls.filter((c) => c.name === 'update_invoice');
    expect(written.map((c) => c.args.invoice)).toMatchObject([{ notes: 'Alleen een notitie.', subtotal: 10000, vat_total: 1050, total: 11050 }]);
    expect(written[0].args).not.toHaveProperty('lines');
  });

  it.each([
    ['Aantal regel 1', '1e400', 'Aantal regel 1: 1e400 is te groot.'],
    ['Prijs per stuk regel 1', '1e20', 'Prijs per stuk regel 1: 1e20 is te groot.'],
  ])('refuses %s given %j, before any command of a save runs', async (label, typed, refusal) => {
    const bridge = answers();
    await show(invoice, 1);
    await passThrough(byLabel(label) as HTMLInputElement, typed);
    expect(document.body.textContent).toContain(refusal);
    expect((byLabel(label) as HTMLInputElement).value).toBe(typed);

    await click(saveButton());
    expect(document.body.textContent).toContain(refusal);
    expect(bridge.names().filter((n) => n.startsWith('update_'))).toEqual([]);
  });
});

describe('"Terug" on a new invoice', () => {
  it.each([
    ['nothing', false, async () => {}],
    ['a customer', true, pickCustomer],
    ['a line description', true, () => typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Advies')],
    ['a price', true, () => passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement, '50')],
    ['notes', true, () => typeNotes('Graag snel')],
    ['a changed date', true, () => passThrough(document.getElementById('invoice-date') as HTMLInputElement, '02-01-2025')],
  ])('with %s typed or chosen, asks before leaving: %s', async (_, asks, enter) => {
    const bridge = answers({ dialog_ask: false });
    vi.mocked(dispatch).mockClear();
    await show(null, 1);
    await enter();
    await click(byText('button', 'Terug'));
    expect(bridge.names().includes('dialog_ask')).toBe(asks);
    expect(vi.mocked(dispatch).mock.calls.length === 0).toBe(asks);
  });

  it('with typed lines but no customer yet still cannot be saved', async () => {
    answers();
    await show(null, 1);
    await typeText(byLabel('Omschrijving regel 1') as HTMLInputElement, 'Advies');
    await passThrough(byLabel('Prijs per stuk regel 1') as HTMLInputElement, '50');
    expect(saveButton().disabled).toBe(true);
  });
});

describe('the date fields', () => {
  const field = (id: string) => document.getElementById(id) as HTMLInputElement;

  it('read a two-digit year as 20yy, show the date read once left, and the term counts from that year', async () => {
    answers();
    await show({ ...invoice, due_date: '2025-04-01' }, 1);
    expect((byLabel('Betalingstermijn') as HTMLSelectElement).value).toBe('1month');
    await passThrough(field('invoice-date'), '15-12-26');
    expect(field('invoice-date').value).toBe('15-12-2026');
    expect(field('invoice-due-date').value).toBe('15-01-2027');
    expect(document.body.textContent).toContain('31 dagen');
  });

  it.each([
    ['invoice-date', '', 'Vul een datum in bij Factuurdatum.'],
    ['invoice-date', '31-12-1899', 'Factuurdatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['invoice-date', '29-02-2027', 'De datum 29-02-2027 bij Factuurdatum bestaat niet.'],
    ['invoice-due-date', '', 'Vul een datum in bij Vervaldatum.'],
    ['invoice-due-date', '0100-01-01', 'Vervaldatum moet tussen 01-01-1900 en 31-12-9999 liggen.'],
    ['invoice-due-date', '3101202', 'Vervaldatum: "3101202" is geen datum. Typ de datum als dd-mm-jjjj.'],
  ])('refuse %s given %j before any command of a save runs', async (id, typed, refusal) => {
    const bridge = answers();
    await show(invoice, 1);
    await passThrough(field(id), typed);
    await click(saveButton());
    expect(document.body.textContent).toContain(refusal);
    expect(document.body.textContent).not.toContain('JJJJ');
    expect(bridge.names().filter((n) => n.startsWith('update_'))).toEqual([]);
  });

  it('of the credit-note editor refuse an empty date before any command runs', async () => {
    const bridge = answers({ get_credit_note_lines: [] });
    await mount(<CreditNoteEditor record={{ creditNote: await listed(creditNote) }} opened={1} dispatch={dispatch} />);
    await passThrough(field('credit-date'), '');
    await click(saveButton());
    expect(document.body.textContent).toContain('Vul een datum in bij Creditnotadatum.');
    expect(bridge.names().filter((n) => n.startsWith('update_'))).toEqual([]);
  });
});

const creditNote = {
  id: 'cn-1', company_id: 'co', business_id: 'b1', contact_id: null, original_invoice_id: 'inv-1', credit_note_number: 'CN-2025-0001',
  credit_note_date: '2025-03-05', status: 'draft', subtotal: -5000, vat_total: -1050, total: -6050, sent_at: null, notes: null,
  created_at: '2025-03-05T10:00:00Z',
} as CreditNote;

describe('credit-note editor', () => {
  it('saves an edit in one command, with the lines only when they changed, and repeats a failed one whole', async () => {
    let stored = [{ id: 'cl1', credit_note_id: 'cn-1', description: 'Korting', quantity: 1, unit_price: 5000, vat_rate: 21, total: 5000, created_at: '' }];
    let writes = 0;
    const bridge = answers({
      get_credit_notes: [creditNote],
      get_credit_note_lines: () => stored,
      update_credit_note: (args: Record<string, unknown>) => {
        if (++writes === 1) return Promise.reject('regel geweigerd');
        if (args.lines) stored = (args.lines as typeof stored).map((l, i) => ({ ...l, id: `new-${i}`, credit_note_id: 'cn-1', created_at: '' }));
        return null;
      },
    });
    await mount(<CreditNoteEditor record={{ creditNote }} opened={1} dispatch={dispatch} />);
    const saves = () => bridge.calls.filter((c) => c.name.startsWith('update_credit_note'));

    await typeNotes('Retour');
    await passThrough(byLabel('Aantal regel 1') as HTMLInputElement, '2');
    await click(saveButton());
    expect(document.body.textContent).toContain('Fout bij opslaan: regel geweigerd');
    expect(saveButton().disabled).toBe(false);

    await click(saveButton());
    const sentLines = [{ description: 'Korting', quantity: 2, unit_price: 5000, vat_rate: 21, total: 10000 }];
    expect(saves().map((c) => c.name)).toEqual(['update_credit_note', 'update_credit_note']);
    for (const save of saves()) {
      expect(save.args).toEqual({ request: { id: 'cn-1', credit_note_date: '2025-03-05', notes: 'Retour' }, lines: sentLines });
    }
    expect(saveButton().disabled).toBe(true);

    // The notes alone: the stored lines are not sent again.
    await typeNotes('Retour, nagekeken');
    await click(saveButton());
    expect(saves().map((c) => c.name)).toEqual(['update_credit_note', 'update_credit_note', 'update_credit_note']);
    expect(saves()[2].args).toEqual({ request: { id: 'cn-1', credit_note_date: '2025-03-05', notes: 'Retour, nagekeken' } });
    expect((byLabel('Aantal regel 1') as HTMLInputElement).value).toBe('2,00');
  });
});

describe('a failed load', () => {
  it.each([
    ['invoice editor', 'get_invoice_lines', 'Factuur INV-2025-0001', () => <InvoiceEditor record={invoice} opened={1} dispatch={dispatch} />],
    ['credit-note editor', 'get_credit_note_lines', 'Creditnota CN-2025-0001', () => <CreditNoteEditor record={{ creditNote }} opened={1} dispatch={dispatch} />],
  ])('of the %s shows the failure and Terug, and nothing that writes', async (_what, command, title, editor) => {
    const bridge = answers({ get_credit_note_lines: [], [command]: () => Promise.reject('invalid line row') });
    await mount(editor());

    expect(byText('h1', title)).not.toBeNull();
    expect(byText('div', 'Laden mislukt. Probeer opnieuw.')).not.toBeNull();
    expect([...document.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Terug']);
    await click(byText('button', 'Terug'));
    expect(bridge.names()).not.toContain('dialog_ask');
    expect(dispatch).toHaveBeenCalledWith({ type: 'close', screen: expect.stringMatching(/invoice_editor|credit_note_editor/) });
  });
});

describe('opened from the invoice list after a write', () => {
  it.each([
    ['the design', 'update_company', null],
    ['another invoice', 'update_invoice', { invoiceId: 'inv-1' }],
  ])('of %s reads the invoice anew only when that write may have changed it, and then that one alone', async (_, write, read) => {
    const bridge = answers({ [write]: null });
    const handed = await listed(invoice, 'get_invoices');
    await call(write as CommandName, {} as never);
    await showHanded(handed, 1);
    const reads = bridge.calls.filter((c) => c.name === 'get_invoices').map((c) => c.args);
    expect(reads).toEqual(read ? [read] : []);
    expect(byText('h1', 'Factuur INV-2025-0001')).not.toBeNull();
  });
});

describe('shown again after a screen covered it', () => {
  it('reads the invoice and its credit notes again and keeps what is shown', async () => {
    const sent = { ...invoice, status: 'sent', sent_at: '2025-03-02T10:00:00Z' } as Invoice;
    let stored = { invoice: sent, creditNote };
    answers({ get_invoices: () => [stored.invoice], get_credit_notes: () => [stored.creditNote] });
    await show(sent, 1);
    expect(byText('span', 'Concept')).not.toBeNull();
    expect(byText('button', 'Markeer betaald')).not.toBeNull();

    // Meanwhile, under the credit note: it is sent, and the invoice got paid.
    await show(sent, 1, false);
    stored = { invoice: { ...sent, status: 'paid' }, creditNote: { ...creditNote, status: 'sent' } };
    await show(sent, 1, true);

    expect(byText('span', 'Verzonden')).not.toBeNull();
    expect(byText('button', 'Betaald')).not.toBeNull();
    expect(document.body.textContent).not.toContain('Laden...');
  });
});
