import { formatCurrency, formatExactNumber, type FormatSettings } from './format';
import { documentTotals, LINE_VAT_RATES, lineTotalCents, parseLineInput, unitPriceCents, type MoneyLine } from './money';

// The line editor of the document editors (invoices, credit notes, quotes and
// expenses): the line they hold, what its number fields show and take, the VAT
// choice, the unsaved check, and the bounds within which the native side takes
// an amount. Unit prices are euros at the precision typed, cents only when sent.

export type LineNumberField = 'quantity' | 'unitPrice';

export interface EditorLine extends MoneyLine {
  /** Only for lines read from the database. */
  id?: string | null;
  description: string;
  /** Texts a number field could not take, kept as typed so they can be corrected; no save runs while one is left. */
  refused?: Partial<Record<LineNumberField, string>>;
}

/** A line as the line commands read and write it: money in cents. */
export interface StoredLine {
  id?: string | null;
  description: string;
  quantity: number;
  unit_price: number;
  vat_rate: number;
}

export function newLine(): EditorLine {
  return { description: '', quantity: 1, unitPrice: 0, vatRate: 21 };
}

export function fromStored(line: StoredLine): EditorLine {
  return { id: line.id ?? null, description: line.description, quantity: line.quantity, unitPrice: line.unit_price / 100, vatRate: line.vat_rate };
}

/** The fields of a line as sent to the native side. */
export function storedFields(line: EditorLine) {
  return {
    description: line.description,
    quantity: line.quantity,
    unit_price: unitPriceCents(line.unitPrice),
    vat_rate: line.vatRate,
    total: lineTotalCents(line),
  };
}

/** The lines a save keeps: a description, a quantity and a price; the others are dropped silently. */
export function keptLines(lines: readonly EditorLine[]): EditorLine[] {
  return lines.filter((l) => l.description.trim() !== '' && l.quantity > 0 && l.unitPrice > 0);
}

/** Lines compared by value, ids and refused texts included. */
export function linesEqual(a: readonly EditorLine[], b: readonly EditorLine[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (l, i) =>
        (l.id ?? null) === (b[i].id ?? null) &&
        l.description === b[i].description &&
        l.quantity === b[i].quantity &&
        l.unitPrice === b[i].unitPrice &&
        l.vatRate === b[i].vatRate &&
        l.refused?.quantity === b[i].refused?.quantity &&
        l.refused?.unitPrice === b[i].refused?.unitPrice,
    )
  );
}

/** Header fields compared key by key. */
export function sameFields<H extends object>(a: H, b: H): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]) as Set<keyof H>;
  return [...keys].every((k) => a[k] === b[k]);
}

/** The VAT rates a line's choice offers: the usual ones, and the line's own rate where it is another. */
export function vatRateChoices(held: number): number[] {
  const rates: readonly number[] = LINE_VAT_RATES;
  return rates.includes(held) ? [...rates] : [...rates, held];
}

export function vatRateText(rate: number, settings?: FormatSettings | null): string {
  return `${formatExactNumber(rate, 0, settings)}%`;
}

/** The one rate of all lines ("21%"), else "Gemengd". */
export function vatRateLabel(lines: readonly EditorLine[], settings?: FormatSettings | null): string {
  const rates = new Set(lines.map((l) => l.vatRate));
  return rates.size > 1 ? 'Gemengd' : vatRateText(lines[0]?.vatRate ?? 21, settings);
}

/** What a quantity or price field shows while not typed in: every decimal the value has, at least two. */
export function numberFieldText(value: number, settings: FormatSettings | null, zeroShown: boolean): string {
  return value === 0 && !zeroShown ? '' : formatExactNumber(value, 2, settings);
}

/** The name of a line's number field, as its label and its refusals give it. */
export function numberFieldLabel(field: LineNumberField, index: number, priceLabel: string): string {
  return `${field === 'quantity' ? 'Aantal' : priceLabel} regel ${index + 1}`;
}

/**
 * The largest amount, in cents and of either sign, that the native side takes: € 1.000.000.000.000,00.
 * `kMaxCents` of the commands (src/commands/amount_checks.h); tests/amount_bounds_test.cpp holds the two equal.
 */
export const MAX_AMOUNT_CENTS = 100_000_000_000_000;

const withinBounds = (cents: number): boolean => Number.isFinite(cents) && Math.abs(cents) <= MAX_AMOUNT_CENTS;

function fitsLine(line: MoneyLine): boolean {
  return Number.isFinite(line.quantity) && withinBounds(unitPriceCents(line.unitPrice)) && withinBounds(lineTotalCents(line));
}

export function tooLargeText(name: string, shown: string, settings: FormatSettings | null): string {
  return `${name}: ${shown} is te groot. Een bedrag kan hoogstens ${formatCurrency(MAX_AMOUNT_CENTS, settings)} zijn.`;
}

/**
 * A number field's text taken into its line when the field is left. Empty,
 * unreadable and negative texts count as 0; a number that would put the price
 * or the line's amount beyond the bounds (infinity included) is refused: the
 * line keeps its value and the text stays, marked as refused.
 */
export function enterLineNumber(
  line: EditorLine,
  field: LineNumberField,
  text: string,
  settings: FormatSettings | null,
): { line: EditorLine; refused: boolean } {
  const others = { ...line.refused };
  delete others[field];
  const rest: EditorLine = { ...line };
  delete rest.refused;
  if (Object.keys(others).length > 0) rest.refused = others;
  const taken = { ...rest, [field]: parseLineInput(text, settings) };
  if (fitsLine(taken)) return { line: taken, refused: false };
  return { line: { ...rest, refused: { ...others, [field]: text } }, refused: true };
}

/**
 * Why the lines cannot be sent as they are, naming the field, or null: a
 * refused text, a number beyond the bounds (from an older store), a VAT rate
 * outside 0–100, or totals of the kept lines beyond the bounds. Checked before
 * the first write of a save, so no command of it refuses what the others stored.
 */
export function linesRefusal(lines: readonly EditorLine[], priceLabel: string, settings: FormatSettings | null): string | null {
  for (const [i, line] of lines.entries()) {
    for (const field of ['quantity', 'unitPrice'] as const) {
      const text = line.refused?.[field];
      if (text !== undefined) return tooLargeText(numberFieldLabel(field, i, priceLabel), text, settings);
    }
    if (!Number.isFinite(line.quantity) || !withinBounds(unitPriceCents(line.unitPrice))) {
      const field = Number.isFinite(line.quantity) ? 'unitPrice' : 'quantity';
      return tooLargeText(numberFieldLabel(field, i, priceLabel), numberFieldText(line[field], settings, true), settings);
    }
    const total = lineTotalCents(line);
    if (!withinBounds(total)) return tooLargeText(`Totaal regel ${i + 1}`, formatCurrency(total, settings), settings);
    if (!(line.vatRate >= 0 && line.vatRate <= 100))
      return `BTW regel ${i + 1}: ${vatRateText(line.vatRate, settings)} ligt niet tussen 0% en 100%.`;
  }
  const totals = documentTotals(keptLines(lines));
  const sums = [
    ['Subtotaal', totals.subtotal],
    ['BTW', totals.vatTotal],
    ['Totaal', totals.total],
  ] as const;
  for (const [name, cents] of sums) if (!withinBounds(cents)) return tooLargeText(name, formatCurrency(cents, settings), settings);
  return null;
}
