import type {
  Business,
  Company,
  CreditNote,
  CreditNoteLine,
  Expense,
  ExpenseCategory,
  ExpenseLine,
  Invoice,
  InvoiceLine,
} from '../../lib/types';
import { resolveExpenseCategory } from '../../lib/vocab';

// The Dutch VAT return of one quarter or month, prepared from the loaded
// bookkeeping. Invoices count by invoice date whether paid or not, sent credit
// notes by their own date, expenses by their date. What cannot be placed in a
// rubric without guessing goes to the unclassified bucket with a warning.

export interface VatReturnInput {
  company: Pick<Company, 'is_kor'>;
  businesses: Pick<Business, 'id' | 'country' | 'vat_number'>[];
  invoices: Invoice[];
  invoice_lines_by_invoice_id: Record<string, InvoiceLine[]>;
  credit_notes: CreditNote[];
  credit_note_lines_by_credit_note_id: Record<string, CreditNoteLine[]>;
  expenses: Expense[];
  expense_lines_by_expense_id: Record<string, ExpenseLine[]>;
  /** Removed categories too: an expense keeps the VAT rule of the category it was booked in. */
  expense_categories: ExpenseCategory[];
}

export interface VatPeriodSelection {
  year: number;
  type: 'quarter' | 'month';
  quarter?: number;
  month?: number;
}

export interface VatPeriod {
  from: string;
  to: string;
  label: string;
}

export type VatSourceType = 'invoice' | 'credit_note' | 'expense';

export interface VatSourceRef {
  source_type: VatSourceType;
  source_id: string;
  source_number?: string;
  source_date: string;
  business_id?: string | null;
  business_country?: string | null;
  business_vat_number?: string | null;
}

export interface VatContribution {
  ref: VatSourceRef;
  line_description: string;
  vat_rate: number;
  base_cents: number;
  vat_cents: number;
  classification: string;
}

export interface VatBucket {
  rate: 21 | 9;
  turnover_cents: number;
  vat_cents: number;
  contributions: VatContribution[];
}

export type VatWarningCode =
  | 'RUBRIC2_NOT_CALCULATED'
  | 'RUBRIC4_NOT_CALCULATED'
  | 'KOR_ENABLED'
  | 'MISSING_BUSINESS_COUNTRY'
  | 'MISSING_VAT_RATE'
  | 'UNCLASSIFIED_VAT_0'
  | 'INCONSISTENT_VAT_RATE_FOR_FOREIGN'
  | 'MISSING_BUSINESS_VAT_NUMBER'
  | 'INVOICE_VAT_MISMATCH'
  | 'CREDIT_NOTE_RATE_NOT_ON_INVOICE'
  | 'CREDIT_NOTE_VAT_MISMATCH'
  | 'MISSING_CATEGORY_RULE'
  | 'EXPENSE_NONDEDUCTIBLE_WITH_VAT'
  | 'EXPENSE_VAT_MISMATCH';

export interface VatWarning {
  code: VatWarningCode;
  message: string;
  ref?: VatSourceRef;
}

export interface VatReturnResult {
  period: VatPeriod;
  kor_enabled: boolean;
  rubric1_domestic: { rate21: VatBucket; rate9: VatBucket };
  rubric3: {
    non_eu_exports_turnover_cents: number;
    non_eu_exports_contributions: VatContribution[];
    eu_services_reverse_charge_turnover_cents: number;
    eu_services_contributions: VatContribution[];
  };
  rubric4_input_vat_deductible_cents: number;
  rubric4_contributions: VatContribution[];
  rubric4_non_deductible_cents: number;
  rubric4_non_deductible_contributions: VatContribution[];
  rubric5: { output_vat_cents: number; input_vat_cents: number; payable_cents: number };
  unclassified: { turnover_cents: number; vat_cents: number; contributions: VatContribution[] };
  warnings: VatWarning[];
}

/**
 * Which documents count for VAT, in the return, in the KOR turnover and in
 * the lines the page loads for them: invoices unless draft or cancelled, sent
 * credit notes; every expense counts.
 */
export const countsForVat = {
  invoice: (i: Pick<Invoice, 'status'>) => i.status !== 'draft' && i.status !== 'cancelled',
  creditNote: (c: Pick<CreditNote, 'status'>) => c.status === 'sent',
};

/** Yearly turnover (cents, excluding VAT) under which the small-business scheme holds. */
export const KOR_THRESHOLD_CENTS = 2_000_000;

/** Member states other than the Netherlands; Greece is EL in VAT matters. */
export const EU_MEMBER_STATES: ReadonlySet<string> = new Set([
  'AT', 'BE', 'BG', 'HR', 'CY', 'CZ', 'DK', 'EE', 'FI', 'FR', 'DE', 'EL', 'HU',
  'IE', 'IT', 'LV', 'LT', 'LU', 'MT', 'PL', 'PT', 'RO', 'SK', 'SI', 'ES', 'SE',
]);

// Code, three-letter code, then the names users type, in English, the local
// language and Dutch. Written without diacritics: the lookup drops them, so
// "België", "Belgie" and "BELGIË" all match.
const COUNTRIES: readonly (readonly string[])[] = [
  ['NL', 'NLD', 'NEDERLAND', 'THE NETHERLANDS', 'NETHERLANDS', 'HOLLAND'],
  ['EL', 'GRC', 'GR', 'GREECE', 'GRIEKENLAND', 'ELLAS', 'HELLAS'],
  ['DE', 'DEU', 'GERMANY', 'DEUTSCHLAND', 'DUITSLAND'],
  ['BE', 'BEL', 'BELGIUM', 'BELGIQUE', 'BELGIE', 'BELGIEN'],
  ['FR', 'FRA', 'FRANCE', 'FRANKRIJK'],
  ['GB', 'GBR', 'UNITED KINGDOM', 'UK', 'GREAT BRITAIN', 'VERENIGD KONINKRIJK', 'GROOT-BRITTANNIE', 'ENGELAND'],
  ['US', 'USA', 'UNITED STATES', 'UNITED STATES OF AMERICA', 'VERENIGDE STATEN', 'VERENIGDE STATEN VAN AMERIKA', 'AMERIKA'],
  ['IT', 'ITA', 'ITALY', 'ITALIA', 'ITALIE'],
  ['ES', 'ESP', 'SPAIN', 'ESPANA', 'SPANJE'],
  ['PT', 'PRT', 'PORTUGAL'],
  ['AT', 'AUT', 'AUSTRIA', 'OSTERREICH', 'OOSTENRIJK'],
  ['CH', 'CHE', 'SWITZERLAND', 'SCHWEIZ', 'SUISSE', 'ZWITSERLAND'],
  ['PL', 'POL', 'POLAND', 'POLSKA', 'POLEN'],
  ['CZ', 'CZE', 'CZECH REPUBLIC', 'CZECHIA', 'TSJECHIE', 'TSJECHISCHE REPUBLIEK'],
  ['HU', 'HUN', 'HUNGARY', 'MAGYARORSZAG', 'HONGARIJE'],
  ['RO', 'ROU', 'ROMANIA', 'ROEMENIE'],
  ['BG', 'BGR', 'BULGARIA', 'BULGARIJE'],
  ['HR', 'HRV', 'CROATIA', 'HRVATSKA', 'KROATIE'],
  ['SK', 'SVK', 'SLOVAKIA', 'SLOWAKIJE'],
  ['SI', 'SVN', 'SLOVENIA', 'SLOVENIE'],
  ['LT', 'LTU', 'LITHUANIA', 'LITOUWEN'],
  ['LV', 'LVA', 'LATVIA', 'LETLAND'],
  ['EE', 'EST', 'ESTONIA', 'ESTLAND'],
  ['FI', 'FIN', 'FINLAND', 'SUOMI'],
  ['SE', 'SWE', 'SWEDEN', 'SVERIGE', 'ZWEDEN'],
  ['DK', 'DNK', 'DENMARK', 'DANMARK', 'DENEMARKEN'],
  ['IE', 'IRL', 'IRELAND', 'IERLAND'],
  ['LU', 'LUX', 'LUXEMBOURG', 'LUXEMBURG'],
  ['MT', 'MLT', 'MALTA'],
  ['CY', 'CYP', 'CYPRUS'],
  ['NO', 'NOR', 'NORWAY', 'NORGE', 'NOORWEGEN'],
  ['IS', 'ISL', 'ICELAND', 'IJSLAND'],
];

// The assigned two-letter country codes (ISO 3166-1): a two-letter text
// counts as a code only when it is one of these, so "EU" or "XX" names no
// country.
const ISO_COUNTRY_CODES: ReadonlySet<string> = new Set([
  'AD', 'AE', 'AF', 'AG', 'AI', 'AL', 'AM', 'AO', 'AQ', 'AR', 'AS', 'AT', 'AU', 'AW', 'AX', 'AZ', 'BA', 'BB', 'BD', 'BE',
  'BF', 'BG', 'BH', 'BI', 'BJ', 'BL', 'BM', 'BN', 'BO', 'BQ', 'BR', 'BS', 'BT', 'BV', 'BW', 'BY', 'BZ', 'CA', 'CC', 'CD',
  'CF', 'CG', 'CH', 'CI', 'CK', 'CL', 'CM', 'CN', 'CO', 'CR', 'CU', 'CV', 'CW', 'CX', 'CY', 'CZ', 'DE', 'DJ', 'DK', 'DM',
  'DO', 'DZ', 'EC', 'EE', 'EG', 'EH', 'ER', 'ES', 'ET', 'FI', 'FJ', 'FK', 'FM', 'FO', 'FR', 'GA', 'GB', 'GD', 'GE', 'GF',
  'GG', 'GH', 'GI', 'GL', 'GM', 'GN', 'GP', 'GQ', 'GR', 'GS', 'GT', 'GU', 'GW', 'GY', 'HK', 'HM', 'HN', 'HR', 'HT', 'HU',
  'ID', 'IE', 'IL', 'IM', 'IN', 'IO', 'IQ', 'IR', 'IS', 'IT', 'JE', 'JM', 'JO', 'JP', 'KE', 'KG', 'KH', 'KI', 'KM', 'KN',
  'KP', 'KR', 'KW', 'KY', 'KZ', 'LA', 'LB', 'LC', 'LI', 'LK', 'LR', 'LS', 'LT', 'LU', 'LV', 'LY', 'MA', 'MC', 'MD', 'ME',
  'MF', 'MG', 'MH', 'MK', 'ML', 'MM', 'MN', 'MO', 'MP', 'MQ', 'MR', 'MS', 'MT', 'MU', 'MV', 'MW', 'MX', 'MY', 'MZ', 'NA',
  'NC', 'NE', 'NF', 'NG', 'NI', 'NL', 'NO', 'NP', 'NR', 'NU', 'NZ', 'OM', 'PA', 'PE', 'PF', 'PG', 'PH', 'PK', 'PL', 'PM',
  'PN', 'PR', 'PS', 'PT', 'PW', 'PY', 'QA', 'RE', 'RO', 'RS', 'RU', 'RW', 'SA', 'SB', 'SC', 'SD', 'SE', 'SG', 'SH', 'SI',
  'SJ', 'SK', 'SL', 'SM', 'SN', 'SO', 'SR', 'SS', 'ST', 'SV', 'SX', 'SY', 'SZ', 'TC', 'TD', 'TF', 'TG', 'TH', 'TJ', 'TK',
  'TL', 'TM', 'TN', 'TO', 'TR', 'TT', 'TV', 'TW', 'TZ', 'UA', 'UG', 'UM', 'US', 'UY', 'UZ', 'VA', 'VC', 'VE', 'VG', 'VI',
  'VN', 'VU', 'WF', 'WS', 'YE', 'YT', 'ZA', 'ZM', 'ZW',
]);

const COUNTRY_BY_NAME: ReadonlyMap<string, string> = new Map(
  COUNTRIES.flatMap(([code, ...names]) => [[code, code] as const, ...names.map((n) => [n, code] as const)]),
);

/**
 * The country code of a relation's country text, or null when there is no
 * text or it names no country we know: an unknown text must not pass as a
 * country outside the EU, so its turnover stays unclassified.
 */
export function normalizeCountryCode(country: string | null | undefined): string | null {
  const trimmed = (country ?? '').trim();
  if (trimmed === '') return null;
  const key = trimmed.toUpperCase().normalize('NFD').replace(/\p{M}/gu, '').replace(/\s+/g, ' ');
  const known = COUNTRY_BY_NAME.get(key);
  if (known) return known;
  return ISO_COUNTRY_CODES.has(key) ? key : null;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

function lastDayOfMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** First and last day (both inclusive) and label of a quarter or month. */
export function vatPeriodBounds(selection: VatPeriodSelection): VatPeriod {
  const { year } = selection;
  const y = String(year).padStart(4, '0');
  if (selection.type === 'quarter') {
    const q = selection.quarter ?? 1;
    const first = (q - 1) * 3 + 1;
    const last = first + 2;
    return { from: `${y}-${pad2(first)}-01`, to: `${y}-${pad2(last)}-${pad2(lastDayOfMonth(year, last))}`, label: `Q${q} ${y}` };
  }
  const m = selection.month ?? 1;
  return { from: `${y}-${pad2(m)}-01`, to: `${y}-${pad2(m)}-${pad2(lastDayOfMonth(year, m))}`, label: `${y}-${pad2(m)}` };
}

/** A document date (possibly with a time part) within a period. */
export function inVatPeriod(date: string, period: Pick<VatPeriod, 'from' | 'to'>): boolean {
  const day = date.slice(0, 10);
  return day >= period.from && day <= period.to;
}

const VALID_RATES = new Set([0, 9, 21]);

/** A stored rate as a whole percentage, halves upward (20.5 is 21). */
const roundRate = (rate: number) => Math.round(rate);

function roundHalfAwayFromZero(x: number): number {
  return Math.sign(x) * Math.round(Math.abs(x));
}

function lineVat(base: number, rate: number, kor: boolean): number {
  if (kor || rate === 0) return 0;
  return roundHalfAwayFromZero((base * rate) / 100) || 0;
}

/** Where the classified lines of one computation are summed. */
export interface VatTotals {
  rate21: VatBucket;
  rate9: VatBucket;
  nonEu: { turnover_cents: number; contributions: VatContribution[] };
  eu: { turnover_cents: number; contributions: VatContribution[] };
  unclassified: { turnover_cents: number; vat_cents: number; contributions: VatContribution[] };
  warnings: VatWarning[];
}

export function emptyVatTotals(): VatTotals {
  const bucket = (rate: 21 | 9): VatBucket => ({ rate, turnover_cents: 0, vat_cents: 0, contributions: [] });
  return {
    rate21: bucket(21),
    rate9: bucket(9),
    nonEu: { turnover_cents: 0, contributions: [] },
    eu: { turnover_cents: 0, contributions: [] },
    unclassified: { turnover_cents: 0, vat_cents: 0, contributions: [] },
    warnings: [],
  };
}

export interface VatLine {
  kor: boolean;
  /** "Factuur INV-…" or "Creditnota CN-…". */
  label: string;
  ref: VatSourceRef;
  description: string;
  rate: number;
  base_cents: number;
}

/**
 * Places one invoice or credit-note line in a rubric, the unclassified bucket,
 * or both a rubric and a warning; answers the line's VAT for the document's
 * check against its stored VAT.
 */
export function classifyVatLine(totals: VatTotals, line: VatLine): number {
  const { kor, label, ref, description, rate, base_cents: base } = line;
  const r = roundRate(rate);
  const country = ref.business_country ?? null;
  const contribution = (vat_rate: number, vat_cents: number, classification: string): VatContribution => ({
    ref,
    line_description: description,
    vat_rate,
    base_cents: base,
    vat_cents,
    classification,
  });
  const warn = (code: VatWarningCode, message: string) => totals.warnings.push({ code, message, ref });
  const unclassified = (c: VatContribution) => {
    totals.unclassified.turnover_cents += c.base_cents;
    totals.unclassified.vat_cents += c.vat_cents;
    totals.unclassified.contributions.push(c);
  };

  if (!VALID_RATES.has(r)) {
    const vat = lineVat(base, r, kor);
    unclassified(contribution(0, vat, `Ongeclassificeerd (ongeldig BTW-tarief ${r}%)`));
    warn('MISSING_VAT_RATE', `${label}: ongeldig BTW-percentage (${rate}%) op regel "${description}" — toegevoegd aan ongeclassificeerd.`);
    return vat;
  }
  if (r === 21 || r === 9) {
    // VAT charged is owed whoever the customer is; a foreign or unknown
    // country with Dutch VAT is still flagged for the user to check.
    const vat = lineVat(base, r, kor);
    const bucket = r === 21 ? totals.rate21 : totals.rate9;
    const domestic = country === 'NL';
    bucket.turnover_cents += base;
    bucket.vat_cents += vat;
    bucket.contributions.push(contribution(r, vat, domestic ? `NL binnenland ${r}%` : `Niet-NL relatie ${r}% (btw verschuldigd)`));
    if (!domestic) warn('INCONSISTENT_VAT_RATE_FOR_FOREIGN', `${label}: niet-NL relatie met ${r}% BTW — controleer land/BTW-instelling.`);
    return vat;
  }
  // Rate 0 from here on.
  if (country === 'NL') {
    unclassified(contribution(0, 0, 'Ongeclassificeerd (NL 0%)'));
    warn('UNCLASSIFIED_VAT_0', `${label}: 0% BTW binnen NL is niet automatisch te rubriceren (kan o.a. export/ICL/verlegd zijn).`);
  } else if (country === null) {
    unclassified(contribution(0, 0, 'Ongeclassificeerd (land onbekend)'));
  } else if (EU_MEMBER_STATES.has(country)) {
    if (ref.business_vat_number) {
      totals.eu.turnover_cents += base;
      totals.eu.contributions.push(contribution(0, 0, 'EU B2B (verlegd) — omzet'));
    } else {
      unclassified(contribution(0, 0, 'Ongeclassificeerd (EU zonder BTW-nummer)'));
      warn('MISSING_BUSINESS_VAT_NUMBER', `${label}: EU transactie zonder BTW-nummer — kan niet als EU B2B worden gerubriceerd.`);
    }
  } else {
    totals.nonEu.turnover_cents += base;
    totals.nonEu.contributions.push(contribution(0, 0, 'Niet-EU export — omzet'));
  }
  return 0;
}

const mismatched = (computed: number, stored: number) => Math.abs(computed - stored) >= 2;

const FIXED_WARNINGS: readonly VatWarning[] = [
  {
    code: 'RUBRIC2_NOT_CALCULATED',
    message:
      'Rubriek 2 (btw verlegd naar u) wordt niet automatisch berekend. Heb je inkoopfacturen met "btw verlegd" ontvangen (bijv. bouw-onderaanneming), vul deze rubriek dan handmatig aan in de belastingaangifte.',
  },
  {
    code: 'RUBRIC4_NOT_CALCULATED',
    message:
      'Rubriek 4 (prestaties vanuit het buitenland, bijv. diensten of goederen van een EU-leverancier of import van buiten de EU) wordt niet automatisch berekend. Heb je hiermee te maken, vul rubriek 4a/4b dan handmatig aan in de belastingaangifte.',
  },
];
const KOR_WARNING: VatWarning = {
  code: 'KOR_ENABLED',
  message:
    'KOR is ingeschakeld. De app toont nog steeds berekeningen, maar BTW-afdracht/voorbelasting kan afwijken. Controleer dit handmatig.',
};

export function computeVatReturn(input: VatReturnInput, selection: VatPeriodSelection): VatReturnResult {
  const period = vatPeriodBounds(selection);
  const kor = input.company.is_kor;
  const totals = emptyVatTotals();
  const warnings = totals.warnings;
  warnings.push(...FIXED_WARNINGS.map((w) => ({ ...w })));
  if (kor) warnings.push({ ...KOR_WARNING });

  const businesses = new Map(input.businesses.map((b) => [b.id, b]));
  const partyRef = (business_id: string) => {
    const business = businesses.get(business_id);
    const vat = business?.vat_number?.trim();
    return {
      business_id,
      business_country: normalizeCountryCode(business?.country),
      business_vat_number: vat ? business!.vat_number : null,
    };
  };

  for (const invoice of input.invoices) {
    if (!countsForVat.invoice(invoice)) continue;
    if (!inVatPeriod(invoice.invoice_date, period)) continue;
    const ref: VatSourceRef = {
      source_type: 'invoice',
      source_id: invoice.id,
      source_number: invoice.invoice_number,
      source_date: invoice.invoice_date,
      ...partyRef(invoice.business_id),
    };
    if (ref.business_country === null) {
      warnings.push({
        code: 'MISSING_BUSINESS_COUNTRY',
        message: `Factuur ${invoice.invoice_number}: land ontbreekt bij relatie — kan niet betrouwbaar rubriceren (NL/EU/non-EU).`,
        ref,
      });
    }
    const lines = input.invoice_lines_by_invoice_id[invoice.id] ?? [];
    let computed = 0;
    for (const line of lines) {
      computed += classifyVatLine(totals, {
        kor,
        label: `Factuur ${invoice.invoice_number}`,
        ref,
        description: line.description,
        rate: line.vat_rate,
        base_cents: line.total,
      });
    }
    if (lines.length > 0 && !kor && mismatched(computed, invoice.vat_total)) {
      warnings.push({
        code: 'INVOICE_VAT_MISMATCH',
        message: `Factuur ${invoice.invoice_number}: berekende BTW (${computed}ct) wijkt af van opgeslagen BTW (${invoice.vat_total}ct).`,
        ref,
      });
    }
  }

  for (const note of input.credit_notes) {
    if (!countsForVat.creditNote(note) || !inVatPeriod(note.credit_note_date, period)) continue;
    const ref: VatSourceRef = {
      source_type: 'credit_note',
      source_id: note.id,
      source_number: note.credit_note_number,
      source_date: note.credit_note_date,
      ...partyRef(note.business_id),
    };
    const invoiceRates = [...new Set((input.invoice_lines_by_invoice_id[note.original_invoice_id] ?? []).map((l) => roundRate(l.vat_rate)))];
    invoiceRates.sort((a, b) => b - a);
    const lines = input.credit_note_lines_by_credit_note_id[note.id] ?? [];
    let computed = 0;
    for (const line of lines) {
      const r = roundRate(line.vat_rate);
      if (invoiceRates.length > 0 && !invoiceRates.includes(r)) {
        warnings.push({
          code: 'CREDIT_NOTE_RATE_NOT_ON_INVOICE',
          message: `Creditnota ${note.credit_note_number}: regel "${line.description}" crediteert tegen ${r}% BTW, maar dat tarief staat niet op de gecrediteerde factuur (${invoiceRates.join('%, ')}%). Controleer het BTW-tarief.`,
          ref,
        });
      }
      computed += classifyVatLine(totals, {
        kor,
        label: `Creditnota ${note.credit_note_number}`,
        ref,
        description: `Creditnota ${note.credit_note_number}: ${line.description}`,
        rate: line.vat_rate,
        base_cents: -line.total,
      });
    }
    if (lines.length > 0 && !kor && mismatched(-computed, note.vat_total)) {
      warnings.push({
        code: 'CREDIT_NOTE_VAT_MISMATCH',
        message: `Creditnota ${note.credit_note_number}: berekende BTW (${-computed}ct) wijkt af van opgeslagen BTW (${note.vat_total}ct).`,
        ref,
      });
    }
  }

  const categories = new Map(input.expense_categories.map((c) => [c.name, c]));
  const deductible = { cents: 0, contributions: [] as VatContribution[] };
  const nonDeductible = { cents: 0, contributions: [] as VatContribution[] };
  for (const expense of input.expenses) {
    if (!inVatPeriod(expense.date, period)) continue;
    const business = expense.business_id ? businesses.get(expense.business_id) : undefined;
    const ref: VatSourceRef = {
      source_type: 'expense',
      source_id: expense.id,
      source_date: expense.date,
      business_id: expense.business_id,
      business_country: business?.country ?? null,
      business_vat_number: business?.vat_number ?? null,
    };
    const categoryRef: VatSourceRef = { source_type: 'expense', source_id: expense.id, source_date: expense.date };
    const record = categories.get(resolveExpenseCategory(expense.category, input.expense_categories));
    const isDeductible = record ? record.is_vat_deductible : true;
    const desc = expense.description;
    if (expense.vat_amount > 0) {
      if (!record) {
        warnings.push({
          code: 'MISSING_CATEGORY_RULE',
          message: `Uitgave "${desc}": categorie "${expense.category}" niet gevonden — BTW wordt als aftrekbaar behandeld.`,
          ref: categoryRef,
        });
      } else if (!isDeductible) {
        warnings.push({
          code: 'EXPENSE_NONDEDUCTIBLE_WITH_VAT',
          message: `Uitgave "${desc}": categorie "${expense.category}" is niet BTW-aftrekbaar — ${expense.vat_amount}ct BTW wordt niet meegeteld als voorbelasting.`,
          ref: categoryRef,
        });
      }
    }
    const target = isDeductible ? deductible : nonDeductible;
    const nonDeductibleText = `Voorbelasting niet-aftrekbaar (${expense.category})`;
    const add = (c: VatContribution) => {
      // Under KOR there is no input VAT to deduct, so nothing is listed.
      if (kor) return;
      target.cents += c.vat_cents;
      target.contributions.push(c);
    };
    const lines = input.expense_lines_by_expense_id[expense.id] ?? [];
    if (lines.length > 0) {
      let computed = 0;
      for (const line of lines) {
        const r = roundRate(line.vat_rate);
        if (!VALID_RATES.has(r)) {
          warnings.push({
            code: 'MISSING_VAT_RATE',
            message: `Uitgave "${desc}": ongeldig BTW-percentage (${line.vat_rate}%) op regel "${line.description}".`,
            ref,
          });
          computed += Math.round((line.total * r) / 100);
          continue;
        }
        const vat = lineVat(line.total, r, kor);
        computed += vat;
        add({
          ref,
          line_description: line.description,
          vat_rate: r,
          base_cents: line.total,
          vat_cents: vat,
          classification: isDeductible ? 'Voorbelasting aftrekbaar' : nonDeductibleText,
        });
      }
      if (!kor && mismatched(computed, expense.vat_amount)) {
        warnings.push({
          code: 'EXPENSE_VAT_MISMATCH',
          message: `Uitgave "${desc}": berekende BTW (${computed}ct) wijkt af van opgeslagen BTW (${expense.vat_amount}ct).`,
          ref,
        });
      }
    } else if (expense.vat_amount > 0) {
      warnings.push({
        code: 'MISSING_VAT_RATE',
        message: `Uitgave "${desc}": geen regelopsplitsing — BTW-tarief aangenomen als 21%. Voeg regels toe voor nauwkeurige rubricering.`,
        ref,
      });
      add({
        ref,
        line_description: desc,
        vat_rate: 21,
        base_cents: expense.amount,
        vat_cents: expense.vat_amount,
        classification: isDeductible ? 'Voorbelasting aftrekbaar (geen regels, 21% aangenomen)' : nonDeductibleText,
      });
    }
  }

  const output = kor ? 0 : totals.rate21.vat_cents + totals.rate9.vat_cents;
  const inputVat = kor ? 0 : deductible.cents;
  return {
    period,
    kor_enabled: kor,
    rubric1_domestic: { rate21: totals.rate21, rate9: totals.rate9 },
    rubric3: {
      non_eu_exports_turnover_cents: totals.nonEu.turnover_cents,
      non_eu_exports_contributions: totals.nonEu.contributions,
      eu_services_reverse_charge_turnover_cents: totals.eu.turnover_cents,
      eu_services_contributions: totals.eu.contributions,
    },
    rubric4_input_vat_deductible_cents: inputVat,
    rubric4_contributions: deductible.contributions,
    rubric4_non_deductible_cents: kor ? 0 : nonDeductible.cents,
    rubric4_non_deductible_contributions: nonDeductible.contributions,
    rubric5: { output_vat_cents: output, input_vat_cents: inputVat, payable_cents: output - inputVat },
    unclassified: totals.unclassified,
    warnings,
  };
}

/** Turnover excluding VAT of a calendar year, for the small-business scheme's threshold. */
export function korYearTurnover(input: Pick<VatReturnInput, 'invoices' | 'credit_notes'>, year: number): number {
  const y = String(year).padStart(4, '0');
  let cents = 0;
  for (const i of input.invoices) {
    if (countsForVat.invoice(i) && i.invoice_date.startsWith(y)) cents += i.subtotal;
  }
  for (const c of input.credit_notes) {
    if (countsForVat.creditNote(c) && c.credit_note_date.startsWith(y)) cents -= c.subtotal;
  }
  return cents;
}

export type KorLevel = 'danger' | 'warning' | 'normal';

/** Over the threshold the exemption ends; reaching it exactly still keeps it. */
export function korLevel(turnoverCents: number): KorLevel {
  const ratio = turnoverCents / KOR_THRESHOLD_CENTS;
  if (ratio > 1) return 'danger';
  if (ratio >= 0.8) return 'warning';
  return 'normal';
}
