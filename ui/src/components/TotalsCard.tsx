import type { ReactNode } from 'react';
import { formatCurrency, type FormatSettings } from '../lib/format';
import { vatRateLabel, type EditorLine } from '../lib/lines';
import { documentTotals } from '../lib/money';
import { Card } from './Card';

interface TotalsListProps {
  lines: readonly EditorLine[];
  subtotalLabel?: string;
  vatLabel: string;
  totalLabel: string;
  settings?: FormatSettings | null;
}

/** Subtotal, VAT and total of every line shown, also of those a save drops. */
export function TotalsList({ lines, subtotalLabel = 'Subtotaal', vatLabel, totalLabel, settings }: TotalsListProps) {
  const totals = documentTotals(lines);
  const row = 'flex justify-between py-1.5 text-sm';
  return (
    <div className="ml-auto max-w-sm">
      <div className={row}>
        <span className="text-text-secondary">{subtotalLabel}</span>
        <span className="text-text-primary">{formatCurrency(totals.subtotal, settings)}</span>
      </div>
      <div className={row}>
        <span className="text-text-secondary">{vatLabel}</span>
        <span className="text-text-primary">{formatCurrency(totals.vatTotal, settings)}</span>
      </div>
      <div className={`${row} mt-1 border-t border-border pt-3 text-base font-semibold`}>
        <span className="text-text-primary">{totalLabel}</span>
        <span className="text-text-primary">{formatCurrency(totals.total, settings)}</span>
      </div>
    </div>
  );
}

/** The totals of every line shown in a card of their own, with a closing remark under them. */
export function TotalsCard({ lines, totalLabel, footer }: { lines: EditorLine[]; totalLabel: string; footer: ReactNode }) {
  return (
    <Card data-testid="totals">
      <h2 className="mb-4 text-lg font-semibold text-text-primary">Totalen</h2>
      <TotalsList lines={lines} vatLabel={`BTW (${vatRateLabel(lines)})`} totalLabel={totalLabel} />
      <p className="mt-4 text-sm text-text-muted">{footer}</p>
    </Card>
  );
}
