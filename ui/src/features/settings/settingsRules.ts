import { formatDate, formatNumber } from '../../lib/format';
import type { Company, LegalForm } from '../../lib/types';

// The settings page's choices, its checks before saving and its samples.

export type SettingsTab = 'company' | 'invoicing' | 'formatting' | 'privacy';

export const legalFormLabels: readonly { key: LegalForm; label: string }[] = [
  { key: 'sole_proprietor', label: 'Eenmanszaak' },
  { key: 'bv', label: 'B.V.' },
  { key: 'nv', label: 'N.V.' },
  { key: 'vof', label: 'V.O.F.' },
  { key: 'other', label: 'Overig' },
];

export const dateFormats: readonly { value: string; label: string }[] = [
  { value: 'DD-MM-YYYY', label: 'DD-MM-YYYY (31-12-2024)' },
  { value: 'MM-DD-YYYY', label: 'MM-DD-YYYY (12-31-2024)' },
  { value: 'YYYY-MM-DD', label: 'YYYY-MM-DD (2024-12-31)' },
  { value: 'DD/MM/YYYY', label: 'DD/MM/YYYY (31/12/2024)' },
  { value: 'MM/DD/YYYY', label: 'MM/DD/YYYY (12/31/2024)' },
];

export const currencies: readonly { code: string; label: string; symbol: string }[] = [
  { code: 'EUR', label: 'EUR (€)', symbol: '€' },
  { code: 'USD', label: 'USD ($)', symbol: '$' },
  { code: 'GBP', label: 'GBP (£)', symbol: '£' },
  { code: 'JPY', label: 'JPY (¥)', symbol: '¥' },
  { code: 'CHF', label: 'CHF', symbol: 'CHF' },
];

export const decimalSeparators: readonly { value: string; label: string }[] = [
  { value: ',', label: 'Komma (,) — 1.234,56' },
  { value: '.', label: 'Punt (.) — 1,234.56' },
];

export const thousandsSeparators: readonly { value: string; label: string }[] = [
  { value: '.', label: 'Punt (.) — 1.234,56' },
  { value: ',', label: 'Komma (,) — 1,234.56' },
  { value: ' ', label: 'Spatie ( ) — 1 234,56' },
  { value: '', label: 'Geen — 1234,56' },
];

export const CURRENCY_SYMBOL_MAX = 3;

/** Choosing a currency also sets its symbol, overwriting one typed by hand. */
export function applyCurrency(company: Company, code: string): Company {
  const found = currencies.find((c) => c.code === code);
  return found ? { ...company, currency: found.code, currency_symbol: found.symbol } : { ...company, currency: code };
}

/** The typed term in whole days: its leading digits, sign allowed; no number gives 0. */
export function parsePaymentTerm(text: string): number {
  const days = Number.parseInt(text, 10);
  return Number.isNaN(days) ? 0 : days;
}

export const NAME_ADDRESS_REQUIRED = 'Vul bedrijfsnaam en adres in — deze staan op elke factuur en offerte.';
// A due date before the invoice date makes no sense.
export const NEGATIVE_PAYMENT_TERM = 'De betalingstermijn mag niet negatief zijn.';
// With one sign for both, every amount typed later would be read ten to a
// hundred times too large ("1,50" becomes 150).
export const EQUAL_SEPARATORS = 'Het decimaalscheidingsteken en het duizendtalscheidingsteken mogen niet gelijk zijn.';

export interface SettingsProblem {
  tab: SettingsTab;
  message: string;
}

/** What stops a save, with the tab that shows the field; none when the record may be stored. */
export function settingsProblem(company: Company): SettingsProblem | null {
  if (company.name.trim() === '' || company.address.trim() === '')
    return { tab: 'company', message: NAME_ADDRESS_REQUIRED };
  if (company.default_payment_term < 0) return { tab: 'invoicing', message: NEGATIVE_PAYMENT_TERM };
  if (company.decimal_separator === company.thousands_separator)
    return { tab: 'formatting', message: EQUAL_SEPARATORS };
  return null;
}

/** The sample box: 1234.56 and 31 December 2024 as the page's current, unsaved choices show them. */
export function sampleLines(company: Company): { amount: string; date: string } {
  return {
    amount: `${company.currency_symbol} ${formatNumber(1234.56, 2, company)}`,
    date: `Datum: ${formatDate('2024-12-31', company)}`,
  };
}
