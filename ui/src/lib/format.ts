import type { Company } from './types';

/** The four company fields the formatters read. */
export type FormatSettings = Pick<
  Company,
  'currency_symbol' | 'decimal_separator' | 'thousands_separator' | 'date_format'
>;

// Used until the company record has been read, and when reading it failed.
const FALLBACK = { symbol: '€', decimal: ',', thousands: '.' } as const;

/** The page's copy of the company record; none until start-up has read it. */
export let formattingSettings: Company | null = null;

export function setFormattingSettings(company: Company): void {
  formattingSettings = company;
}

function effective(settings?: FormatSettings | null): FormatSettings | null {
  return settings ?? formattingSettings;
}

function separators(settings?: FormatSettings | null) {
  const s = effective(settings);
  return s
    ? { symbol: s.currency_symbol, decimal: s.decimal_separator, thousands: s.thousands_separator }
    : FALLBACK;
}

function groupDigits(digits: string, separator: string): string {
  if (separator === '' || digits.length <= 3) return digits;
  let out = '';
  for (let i = 0; i < digits.length; i++) {
    if (i > 0 && (digits.length - i) % 3 === 0) out += separator;
    out += digits[i];
  }
  return out;
}

/** A fixed-decimals text with grouping that never separates the sign from the first digit. */
function fixed(value: number, decimals: number, decimal: string, thousands: string): string {
  // From 1e21 on toFixed writes an exponent; such a double is a whole number.
  const text =
    Number.isFinite(value) && Math.abs(value) >= 1e21
      ? BigInt(value).toString() + (decimals > 0 ? '.' + '0'.repeat(decimals) : '')
      : value.toFixed(decimals);
  const negative = text.startsWith('-');
  const [intPart, frac] = (negative ? text.slice(1) : text).split('.');
  const grouped = (negative ? '-' : '') + groupDigits(intPart, thousands);
  return frac === undefined ? grouped : grouped + decimal + frac;
}

export function formatCurrency(cents: number, settings?: FormatSettings | null): string {
  const s = separators(settings);
  return `${s.symbol} ${fixed(cents / 100, 2, s.decimal, s.thousands)}`;
}

export function formatNumber(value: number, decimals = 2, settings?: FormatSettings | null): string {
  const s = separators(settings);
  return fixed(value, decimals, s.decimal, s.thousands);
}

/** How many decimals a number has in its shortest exact writing: 2.125 has 3, 1e-7 has 7. */
function decimalsOf(value: number): number {
  const [digits, exponent = '0'] = Math.abs(value).toString().split('e');
  return Math.min(100, Math.max(0, (digits.split('.')[1]?.length ?? 0) - Number(exponent)));
}

/** A number with every decimal it has, and at least `minDecimals`: nothing it holds is rounded away. */
export function formatExactNumber(value: number, minDecimals: number, settings?: FormatSettings | null): string {
  const s = separators(settings);
  return fixed(value, Math.max(minDecimals, decimalsOf(value)), s.decimal, s.thousands);
}

const LEADING_NUMBER = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/** The number a user typed in the company's format; NaN when the text holds none. */
export function parseNumber(text: string, settings?: FormatSettings | null): number {
  const s = separators(settings);
  let t = s.thousands === '' ? text : text.split(s.thousands).join('');
  t = t.replace(s.decimal, '.');
  const match = LEADING_NUMBER.exec(t);
  return match ? Number(match[0]) : Number.NaN;
}

export function formatDate(date: string | null | undefined, settings?: FormatSettings | null): string {
  if (!date) return '-';
  const parts = date.split('T')[0].split('-');
  if (parts.length !== 3) return date;
  const [year, month, day] = parts;
  const s = effective(settings);
  if (!s) return `${day}-${month}-${year}`;
  // Function replacers: the parts are inserted literally, whatever they hold.
  return s.date_format
    .replace('DD', () => day)
    .replace('MM', () => month)
    .replace('YYYY', () => year);
}

/** Short chart-axis label from euros, always in Dutch notation. */
export function formatCompactCurrency(euros: number): string {
  const abs = Math.abs(euros);
  if (abs >= 1000) {
    const tenths = Math.round(euros / 100);
    const sign = tenths < 0 ? '-' : '';
    const whole = Math.floor(Math.abs(tenths) / 10);
    const digit = Math.abs(tenths) % 10;
    return `€${sign}${groupDigits(String(whole), '.')}${digit ? ',' + digit : ''}k`;
  }
  if (abs > 0 && abs < 10) return '€' + fixed(euros, 2, ',', '.');
  return '€' + fixed(Math.round(euros), 0, ',', '.');
}

export function joinNonEmpty(...texts: (string | null | undefined)[]): string {
  return texts.filter((t): t is string => !!t).join(' ');
}

// Shown in place of a figure or a list that did not load (the page says why
// above it), so a failure never reads as an empty bookkeeping.
export const NOT_LOADED = '—';
export const NOT_LOADED_TEXT = 'Niet geladen';
