import { parseNumber, type FormatSettings } from './format';

// The editors' money rule: integer cents, VAT rounded per line, halves upward.
// A line's amount is its quantity times the unit price as stored (whole cents),
// so the stored lines always add up to the document; the native side computes
// quotes and credit notes the same way. The arithmetic order below is part of
// the rule (IEEE doubles, left to right).

/** The VAT rates a document line may have, in the order the line tables offer them. */
export const LINE_VAT_RATES = [21, 9, 0] as const;

export interface MoneyLine {
  quantity: number;
  /** Euros at the precision the user typed. */
  unitPrice: number;
  /** Per cent. */
  vatRate: number;
}

export interface DocumentTotals {
  subtotal: number;
  vatTotal: number;
  total: number;
}

const round = Math.round;

/** Line total in cents, excluding VAT. */
export function lineTotalCents(line: MoneyLine): number {
  return round(line.quantity * unitPriceCents(line.unitPrice));
}

export function lineVatCents(lineTotal: number, vatRate: number): number {
  return round((lineTotal * vatRate) / 100);
}

/** The unit price as stored with a line. */
export function unitPriceCents(unitPrice: number): number {
  return round(unitPrice * 100);
}

export function documentTotals(lines: readonly MoneyLine[]): DocumentTotals {
  let subtotal = 0;
  let vatTotal = 0;
  for (const line of lines) {
    const t = lineTotalCents(line);
    subtotal += t;
    vatTotal += lineVatCents(t, line.vatRate);
  }
  return { subtotal, vatTotal, total: subtotal + vatTotal };
}

/**
 * A typed quantity or unit price once its field loses focus: empty, unreadable
 * and negative texts all count as 0.
 */
export function parseLineInput(text: string, settings?: FormatSettings | null): number {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  const value = parseNumber(trimmed, settings);
  return Number.isNaN(value) || value < 0 ? 0 : value;
}
