import { describe, expect, test } from 'vitest';
import type { CreditNote, CreditNoteLine, Expense, ExpenseCategory, ExpenseLine, Invoice, InvoiceLine } from '../../lib/types';
import {
  computeVatReturn,
  korLevel,
  korYearTurnover,
  normalizeCountryCode,
  vatPeriodBounds,
  type VatReturnInput,
} from './vatReturn';

const line = (vat_rate: number, total: number, description = `regel ${vat_rate}%`) => ({
  description,
  quantity: 1,
  unit_price: total,
  vat_rate,
  total,
});

function invoice(n: number, business_id: string, invoice_date: string, vat_total: number, status: Invoice['status'] = 'sent'): Invoice {
  return {
    id: `i${n}`,
    company_id: 'c',
    business_id,
    contact_id: null,
    invoice_number: `INV-2025-${String(n).padStart(4, '0')}`,
    invoice_date,
    due_date: invoice_date,
    status,
    subtotal: 0,
    vat_total,
    total: 0,
    paid_at: null,
    sent_at: null,
    notes: null,
    created_at: '',
  };
}

function creditNote(n: number, original_invoice_id: string, business_id: string, credit_note_date: string, vat_total: number, status: CreditNote['status'] = 'sent'): CreditNote {
  return {
    id: `c${n}`,
    company_id: 'c',
    business_id,
    contact_id: null,
    original_invoice_id,
    credit_note_number: `CN-2025-000${n}`,
    credit_note_date,
    status,
    subtotal: 0,
    vat_total,
    total: 0,
    sent_at: null,
    notes: null,
    created_at: '',
  };
}

function expense(id: string, description: string, date: string, category: string, amount: number, vat_amount: number): Expense {
  return {
    id,
    company_id: 'c',
    business_id: null,
    date,
    description,
    amount,
    vat_amount,
    category,
    payment_method: 'bank_transfer',
    receipt_path: null,
    notes: null,
    paid_at: null,
    created_at: '',
  };
}

const category = (name: string, is_vat_deductible: boolean): ExpenseCategory => ({
  id: name,
  company_id: 'c',
  name,
  description: null,
  is_vat_deductible,
  is_active: true,
  created_at: '',
});

// One quarter's bookkeeping touching every rubric and every warning.
function fixture(is_kor = false): VatReturnInput {
  const invoices = [
    invoice(1, 'nl', '2025-01-10', 1122), // 1 cent off: no warning
    invoice(2, 'de', '2025-02-01', 0, 'paid'),
    invoice(3, 'us', '2025-02-15', 0, 'overdue'),
    invoice(4, 'be', '2025-02-20', 210),
    invoice(5, 'du', '2025-02-21', 0),
    invoice(6, 'none', '2025-02-22', 420),
    invoice(7, 'nl', '2025-03-01', 268), // 2 cents off the recomputed 270
    invoice(8, 'nl', '2025-03-02', 21000, 'draft'),
    invoice(9, 'nl', '2025-03-03', 21000, 'cancelled'),
    invoice(10, 'nl', '2025-04-01', 21000),
    { ...invoice(11, 'nl', '2025-03-31T10:00', 21, 'paid'), paid_at: '2025-04-15T09:00:00Z' },
    invoice(12, 'odd', '2025-03-20', 0),
    invoice(13, 'gone', '2025-03-21', 0),
  ];
  const lines: Record<string, InvoiceLine[]> = {
    i1: [line(21, 1050), line(9, 10000), line(0, 500)],
    i2: [line(0, 20000)],
    i3: [line(0, 30000)],
    i4: [line(21, 1000)],
    i5: [line(0, 4000)],
    i6: [line(21, 2000), line(0, 700)],
    i7: [line(6, 1000, 'oud tarief'), line(20.6, 1000)],
    i8: [line(21, 100000)],
    i9: [line(21, 100000)],
    i10: [line(21, 100000)],
    i11: [line(21, 100)],
    i12: [line(0, 800)],
  };
  return {
    company: { is_kor },
    businesses: [
      { id: 'nl', country: 'NL', vat_number: 'NL001B01' },
      { id: 'de', country: 'Deutschland', vat_number: 'DE123456789' },
      { id: 'us', country: 'United States', vat_number: null },
      { id: 'be', country: 'België', vat_number: 'BE0123456789' },
      { id: 'du', country: 'Duitsland', vat_number: ' ' },
      { id: 'none', country: null, vat_number: null },
      { id: 'odd', country: 'EU', vat_number: null },
    ],
    invoices,
    invoice_lines_by_invoice_id: lines,
    credit_notes: [
      creditNote(1, 'i1', 'nl', '2025-03-05', 221),
      creditNote(2, 'i4', 'be', '2025-03-06', 90),
      creditNote(3, 'i1', 'nl', '2025-03-07', 210, 'draft'),
      creditNote(4, 'i1', 'nl', '2025-04-02', 210),
    ],
    credit_note_lines_by_credit_note_id: {
      c1: [line(21, 1050, 'te veel gefactureerd')],
      c2: [line(9, 1000, 'korting')],
      c3: [line(21, 1000)],
      c4: [line(21, 1000)],
    } satisfies Record<string, CreditNoteLine[]>,
    expenses: [
      expense('e1', 'Laptop', '2025-01-05', 'equipment', 100000, 21000),
      expense('e2', 'Lunch', '2025-01-06', 'Representatie', 10000, 900),
      expense('e3', 'Oude post', '2025-01-07', 'Verwijderd', 10000, 2100),
      expense('e4', 'Treinkaart', '2025-01-08', 'Reiskosten', 1000, 0),
      expense('e5', 'Later', '2025-04-01', 'Reiskosten', 1000, 210),
      expense('e6', 'Zonder btw', '2025-01-09', 'Reiskosten', 1000, 0),
    ],
    expense_lines_by_expense_id: {
      e1: [line(21, 100000, 'MacBook')],
      e2: [line(9, 10000, 'Diner')],
      e4: [line(6, 1000, 'Jaarkaart')],
      e5: [line(21, 1000)],
    } satisfies Record<string, ExpenseLine[]>,
    expense_categories: [category('Apparatuur', true), category('Representatie', false), category('Reiskosten', true)],
  };
}

const q1 = { year: 2025, type: 'quarter', quarter: 1 } as const;

describe('computeVatReturn', () => {
  test('sorts every line of the quarter into its rubric and sums the payable', () => {
    const r = computeVatReturn(fixture(), q1);
    const { rate21, rate9 } = r.rubric1_domestic;
    const figures = {
      r1a: [rate21.turnover_cents, rate21.vat_cents],
      r1b: [rate9.turnover_cents, rate9.vat_cents],
      r3a: r.rubric3.non_eu_exports_turnover_cents,
      r3b: r.rubric3.eu_services_reverse_charge_turnover_cents,
      r5b: r.rubric4_input_vat_deductible_cents,
      nonDeductible: r.rubric4_non_deductible_cents,
      unclassified: [r.unclassified.turnover_cents, r.unclassified.vat_cents],
      r5: r.rubric5,
    };
    expect(figures).toEqual({
      // NL 1050 + BE 1000 + none 2000 + NL 20.6% 1000 + NL 100 − credit 1050
      r1a: [4100, 221 + 210 + 420 + 210 + 21 - 221],
      r1b: [10000 - 1000, 900 - 90],
      r3a: 30000,
      r3b: 20000,
      r5b: 21000 + 2100,
      nonDeductible: 900,
      // NL 0%, Duitsland without VAT number, no country, 6%, unknown country text, inactive relation
      unclassified: [500 + 4000 + 700 + 1000 + 800, 60],
      r5: { output_vat_cents: 1671, input_vat_cents: 23100, payable_cents: 1671 - 23100 },
    });
    expect(r.period).toEqual({ from: '2025-01-01', to: '2025-03-31', label: 'Q1 2025' });
    expect(rate21.contributions.map((c) => [c.ref.source_number, c.base_cents, c.vat_cents, c.classification])).toEqual([
      ['INV-2025-0001', 1050, 221, 'NL binnenland 21%'],
      ['INV-2025-0004', 1000, 210, 'Niet-NL relatie 21% (btw verschuldigd)'],
      ['INV-2025-0006', 2000, 420, 'Niet-NL relatie 21% (btw verschuldigd)'],
      ['INV-2025-0007', 1000, 210, 'NL binnenland 21%'],
      ['INV-2025-0011', 100, 21, 'NL binnenland 21%'],
      ['CN-2025-0001', -1050, -221, 'NL binnenland 21%'],
    ]);
    expect(r.unclassified.contributions.map((c) => [c.ref.source_number, c.vat_rate, c.classification])).toEqual([
      ['INV-2025-0001', 0, 'Ongeclassificeerd (NL 0%)'],
      ['INV-2025-0005', 0, 'Ongeclassificeerd (EU zonder BTW-nummer)'],
      ['INV-2025-0006', 0, 'Ongeclassificeerd (land onbekend)'],
      ['INV-2025-0007', 0, 'Ongeclassificeerd (ongeldig BTW-tarief 6%)'],
      ['INV-2025-0012', 0, 'Ongeclassificeerd (land onbekend)'],
    ]);
    expect(r.rubric4_contributions.map((c) => [c.line_description, c.vat_rate, c.base_cents, c.vat_cents, c.classification])).toEqual([
      ['MacBook', 21, 100000, 21000, 'Voorbelasting aftrekbaar'],
      ['Oude post', 21, 10000, 2100, 'Voorbelasting aftrekbaar (geen regels, 21% aangenomen)'],
    ]);
    expect(r.rubric4_non_deductible_contributions.map((c) => c.classification)).toEqual(['Voorbelasting niet-aftrekbaar (Representatie)']);
    const credit = rate9.contributions[1];
    expect([credit.line_description, credit.ref.source_type, credit.ref.business_country]).toEqual(['Creditnota CN-2025-0002: korting', 'credit_note', 'BE']);
  });

  test('raises the warnings in order, document by document', () => {
    const r = computeVatReturn(fixture(), q1);
    expect(r.warnings.map((w) => [w.code, w.ref?.source_id ?? null])).toEqual([
      ['RUBRIC2_NOT_CALCULATED', null],
      ['RUBRIC4_NOT_CALCULATED', null],
      ['UNCLASSIFIED_VAT_0', 'i1'],
      ['INCONSISTENT_VAT_RATE_FOR_FOREIGN', 'i4'],
      ['MISSING_BUSINESS_VAT_NUMBER', 'i5'],
      ['MISSING_BUSINESS_COUNTRY', 'i6'],
      ['INCONSISTENT_VAT_RATE_FOR_FOREIGN', 'i6'],
      ['MISSING_VAT_RATE', 'i7'],
      ['INVOICE_VAT_MISMATCH', 'i7'],
      ['MISSING_BUSINESS_COUNTRY', 'i12'],
      ['MISSING_BUSINESS_COUNTRY', 'i13'],
      ['CREDIT_NOTE_RATE_NOT_ON_INVOICE', 'c2'],
      ['INCONSISTENT_VAT_RATE_FOR_FOREIGN', 'c2'],
      ['EXPENSE_NONDEDUCTIBLE_WITH_VAT', 'e2'],
      ['MISSING_CATEGORY_RULE', 'e3'],
      ['MISSING_VAT_RATE', 'e3'],
      ['MISSING_VAT_RATE', 'e4'],
      ['EXPENSE_VAT_MISMATCH', 'e4'],
    ]);
    const text = (code: string, id: string) => r.warnings.find((w) => w.code === code && w.ref?.source_id === id)?.message;
    expect([
      text('UNCLASSIFIED_VAT_0', 'i1'),
      text('INCONSISTENT_VAT_RATE_FOR_FOREIGN', 'i4'),
      text('MISSING_BUSINESS_VAT_NUMBER', 'i5'),
      text('MISSING_BUSINESS_COUNTRY', 'i6'),
      text('MISSING_VAT_RATE', 'i7'),
      text('INVOICE_VAT_MISMATCH', 'i7'),
      text('CREDIT_NOTE_RATE_NOT_ON_INVOICE', 'c2'),
      text('INCONSISTENT_VAT_RATE_FOR_FOREIGN', 'c2'),
      text('EXPENSE_NONDEDUCTIBLE_WITH_VAT', 'e2'),
      text('MISSING_CATEGORY_RULE', 'e3'),
      text('MISSING_VAT_RATE', 'e3'),
      text('MISSING_VAT_RATE', 'e4'),
      text('EXPENSE_VAT_MISMATCH', 'e4'),
    ]).toEqual([
      'Factuur INV-2025-0001: 0% BTW binnen NL is niet automatisch te rubriceren (kan o.a. export/ICL/verlegd zijn).',
      'Factuur INV-2025-0004: niet-NL relatie met 21% BTW — controleer land/BTW-instelling.',
      'Factuur INV-2025-0005: EU transactie zonder BTW-nummer — kan niet als EU B2B worden gerubriceerd.',
      'Factuur INV-2025-0006: land ontbreekt bij relatie — kan niet betrouwbaar rubriceren (NL/EU/non-EU).',
      'Factuur INV-2025-0007: ongeldig BTW-percentage (6%) op regel "oud tarief" — toegevoegd aan ongeclassificeerd.',
      'Factuur INV-2025-0007: berekende BTW (270ct) wijkt af van opgeslagen BTW (268ct).',
      'Creditnota CN-2025-0002: regel "korting" crediteert tegen 9% BTW, maar dat tarief staat niet op de gecrediteerde factuur (21%). Controleer het BTW-tarief.',
      'Creditnota CN-2025-0002: niet-NL relatie met 9% BTW — controleer land/BTW-instelling.',
      'Uitgave "Lunch": categorie "Representatie" is niet BTW-aftrekbaar — 900ct BTW wordt niet meegeteld als voorbelasting.',
      'Uitgave "Oude post": categorie "Verwijderd" niet gevonden — BTW wordt als aftrekbaar behandeld.',
      'Uitgave "Oude post": geen regelopsplitsing — BTW-tarief aangenomen als 21%. Voeg regels toe voor nauwkeurige rubricering.',
      'Uitgave "Treinkaart": ongeldig BTW-percentage (6%) op regel "Jaarkaart".',
      'Uitgave "Treinkaart": berekende BTW (60ct) wijkt af van opgeslagen BTW (0ct).',
    ]);
    expect(r.warnings[0].message).toBe(
      'Rubriek 2 (btw verlegd naar u) wordt niet automatisch berekend. Heb je inkoopfacturen met "btw verlegd" ontvangen (bijv. bouw-onderaanneming), vul deze rubriek dan handmatig aan in de belastingaangifte.',
    );
    // The category warnings point at the expense alone.
    expect(r.warnings.find((w) => w.code === 'MISSING_CATEGORY_RULE')?.ref).toEqual({ source_type: 'expense', source_id: 'e3', source_date: '2025-01-07' });
  });

  test('an expense keeps the rule of its category after the category is removed', () => {
    const removed = (name: string, is_vat_deductible: boolean) => ({ ...category(name, is_vat_deductible), is_active: false });
    const input: VatReturnInput = {
      ...fixture(),
      invoices: [],
      credit_notes: [],
      expenses: [
        expense('e1', 'Broodjes', '2025-01-05', 'Lunch', 10000, 900),
        expense('e2', 'Taxi', '2025-01-06', 'travel', 10000, 2100),
      ],
      expense_lines_by_expense_id: { e1: [line(9, 10000)], e2: [line(21, 10000)] },
      expense_categories: [removed('Lunch', false), removed('Reiskosten', true)],
    };
    const r = computeVatReturn(input, q1);
    expect([r.rubric4_input_vat_deductible_cents, r.rubric4_non_deductible_cents]).toEqual([2100, 900]);
    expect(r.warnings.map((w) => [w.code, w.ref?.source_id ?? null]).slice(2)).toEqual([['EXPENSE_NONDEDUCTIBLE_WITH_VAT', 'e1']]);
  });

  test('names every rate of the credited invoice, highest first', () => {
    const input = fixture();
    input.credit_note_lines_by_credit_note_id.c1 = [line(6, 100)];
    const w = computeVatReturn(input, q1).warnings.find((x) => x.code === 'CREDIT_NOTE_RATE_NOT_ON_INVOICE' && x.ref?.source_id === 'c1');
    expect(w?.message).toContain('tegen 6% BTW, maar dat tarief staat niet op de gecrediteerde factuur (21%, 9%, 0%).');
  });

  test('under KOR: turnover still classified without VAT, nothing payable or deductible, no mismatch checks', () => {
    const r = computeVatReturn(fixture(true), q1);
    expect(r.kor_enabled).toBe(true);
    expect(r.warnings.slice(0, 3).map((w) => w.code)).toEqual(['RUBRIC2_NOT_CALCULATED', 'RUBRIC4_NOT_CALCULATED', 'KOR_ENABLED']);
    expect(r.warnings.map((w) => w.code)).not.toContain('INVOICE_VAT_MISMATCH');
    expect(r.warnings.map((w) => w.code)).not.toContain('EXPENSE_VAT_MISMATCH');
    expect([r.rubric1_domestic.rate21.turnover_cents, r.rubric1_domestic.rate21.vat_cents, r.unclassified.vat_cents]).toEqual([4100, 0, 0]);
    expect(r.rubric5).toEqual({ output_vat_cents: 0, input_vat_cents: 0, payable_cents: 0 });
    expect([r.rubric4_contributions, r.rubric4_non_deductible_contributions, r.rubric4_non_deductible_cents]).toEqual([[], [], 0]);
  });

  test('a month selects only its own documents; a later credit note lowers its own quarter', () => {
    const march = computeVatReturn(fixture(), { year: 2025, type: 'month', month: 3 });
    expect(march.period.label).toBe('2025-03');
    expect(march.rubric1_domestic.rate21.contributions.map((c) => c.ref.source_number)).toEqual(['INV-2025-0007', 'INV-2025-0011', 'CN-2025-0001']);
    const q2 = computeVatReturn(fixture(), { year: 2025, type: 'quarter', quarter: 2 });
    expect(q2.rubric1_domestic.rate21.contributions.map((c) => [c.ref.source_number, c.base_cents])).toEqual([
      ['INV-2025-0010', 100000],
      ['CN-2025-0004', -1000],
    ]);
    // A quarter with only expenses: VAT to reclaim.
    const input = fixture();
    input.invoices = [];
    input.credit_notes = [];
    expect(computeVatReturn(input, q1).rubric5.payable_cents).toBe(-23100);
  });

  test('line VAT rounds half away from zero, on credit notes too', () => {
    const input: VatReturnInput = {
      ...fixture(),
      invoices: [invoice(1, 'nl', '2025-01-10', 221)],
      invoice_lines_by_invoice_id: { i1: [line(21, 1050)] },
      credit_notes: [creditNote(1, 'i1', 'nl', '2025-01-11', 221)],
      credit_note_lines_by_credit_note_id: { c1: [line(21, 1050)] },
      expenses: [],
    };
    const r = computeVatReturn(input, q1);
    expect(r.rubric1_domestic.rate21.contributions.map((c) => c.vat_cents)).toEqual([221, -221]);
    expect(r.warnings.map((w) => w.code)).toEqual(['RUBRIC2_NOT_CALCULATED', 'RUBRIC4_NOT_CALCULATED']);
  });
});

describe('vatPeriodBounds', () => {
  test.each([
    [{ year: 2024, type: 'quarter', quarter: 1 }, '2024-01-01', '2024-03-31', 'Q1 2024'],
    [{ year: 2025, type: 'quarter', quarter: 4 }, '2025-10-01', '2025-12-31', 'Q4 2025'],
    [{ year: 2025, type: 'quarter', quarter: 2 }, '2025-04-01', '2025-06-30', 'Q2 2025'],
    [{ year: 2024, type: 'month', month: 2 }, '2024-02-01', '2024-02-29', '2024-02'],
    [{ year: 2025, type: 'month', month: 2 }, '2025-02-01', '2025-02-28', '2025-02'],
    [{ year: 2100, type: 'month', month: 2 }, '2100-02-01', '2100-02-28', '2100-02'],
    [{ year: 2025, type: 'month', month: 12 }, '2025-12-01', '2025-12-31', '2025-12'],
    [{ year: 2025, type: 'quarter' }, '2025-01-01', '2025-03-31', 'Q1 2025'],
    [{ year: 2025, type: 'month' }, '2025-01-01', '2025-01-31', '2025-01'],
  ] as const)('%o', (selection, from, to, label) => {
    expect(vatPeriodBounds(selection)).toEqual({ from, to, label });
  });
});

describe('normalizeCountryCode', () => {
  test.each([
    [null, null],
    ['   ', null],
    [' nl ', 'NL'],
    ['Nederland', 'NL'],
    ['The Netherlands', 'NL'],
    ['nld', 'NL'],
    ['GR', 'EL'],
    ['Greece', 'EL'],
    ['Griekenland', 'EL'],
    ['Deutschland', 'DE'],
    ['deu', 'DE'],
    ['Duitsland', 'DE'],
    ['België', 'BE'],
    ['belgie', 'BE'],
    ['Frankrijk', 'FR'],
    ['Österreich', 'AT'],
    ['España', 'ES'],
    ['Zwitserland', 'CH'],
    ['Verenigd Koninkrijk', 'GB'],
    ['de', 'DE'],
    ['JP', 'JP'],
    ['za', 'ZA'],
    ['EU', null],
    ['XX', null],
    ['UK', 'GB'],
    ['Atlantis', null],
    ['N L', null],
  ])('%s gives %s', (text, code) => {
    expect(normalizeCountryCode(text)).toBe(code);
  });
});

describe('the KOR figure', () => {
  test('year turnover counts issued invoices less sent credit notes of the year', () => {
    const input = {
      invoices: [
        { ...invoice(1, 'nl', '2025-02-01', 0), subtotal: 1_500_000 },
        { ...invoice(2, 'us', '2025-11-30', 0, 'paid'), subtotal: 600_000 },
        { ...invoice(3, 'nl', '2025-03-01', 0, 'draft'), subtotal: 900_000 },
        { ...invoice(4, 'nl', '2025-03-01', 0, 'cancelled'), subtotal: 900_000 },
        { ...invoice(5, 'nl', '2024-12-31', 0), subtotal: 900_000 },
      ],
      credit_notes: [
        { ...creditNote(1, 'i1', 'nl', '2025-03-01', 0), subtotal: 100_000 },
        { ...creditNote(2, 'i1', 'nl', '2025-03-01', 0, 'draft'), subtotal: 100_000 },
        { ...creditNote(3, 'i5', 'nl', '2026-01-02', 0), subtotal: 100_000 },
      ],
    };
    expect(korYearTurnover(input, 2025)).toBe(2_000_000);
    expect(korYearTurnover(input, 2024)).toBe(900_000);
  });

  test.each([
    [1_599_999, 'normal'],
    [1_600_000, 'warning'],
    [2_000_000, 'warning'],
    [2_000_001, 'danger'],
  ] as const)('%i cents is %s', (cents, level) => {
    expect(korLevel(cents)).toBe(level);
  });
});
