import type { ReactNode } from 'react';
import { Card } from '../../components/Card';
import { formatCurrency } from '../../lib/format';
import { documentTotals } from '../../lib/money';
import { vatRateLabel, type EditorLine } from './editorLines';

export function NotesCard({ value, onChange, disabled }: { value: string; onChange: (v: string) => void; disabled: boolean }) {
  return (
    <Card>
      <h2 className="mb-4 text-lg font-semibold text-text-primary">
        <label htmlFor="document-notes">Notities</label>
      </h2>
      <textarea
        id="document-notes"
        rows={6}
        className="w-full px-3 py-2"
        placeholder="Extra informatie voor de klant..."
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
    </Card>
  );
}

/** The totals of every line shown, with a closing remark under them. */
export function TotalsCard({ lines, totalLabel, footer }: { lines: EditorLine[]; totalLabel: string; footer: ReactNode }) {
  const totals = documentTotals(lines);
  const row = 'flex justify-between py-1.5 text-sm';
  return (
    <Card data-testid="totals">
      <h2 className="mb-4 text-lg font-semibold text-text-primary">Totalen</h2>
      <div className="ml-auto max-w-sm">
        <div className={row}>
          <span className="text-text-secondary">Subtotaal</span>
          <span className="text-text-primary">{formatCurrency(totals.subtotal)}</span>
        </div>
        <div className={row}>
          <span className="text-text-secondary">{`BTW (${vatRateLabel(lines)})`}</span>
          <span className="text-text-primary">{formatCurrency(totals.vatTotal)}</span>
        </div>
        <div className={`${row} mt-1 border-t border-border pt-3 text-base font-semibold`}>
          <span className="text-text-primary">{totalLabel}</span>
          <span className="text-text-primary">{formatCurrency(totals.total)}</span>
        </div>
      </div>
      <p className="mt-4 text-sm text-text-muted">{footer}</p>
    </Card>
  );
}

/** A labelled field of a header card. */
export function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="min-w-0 flex-1">
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-text-secondary">
        {label}
      </label>
      {children}
    </div>
  );
}
