import type { ReactNode } from 'react';
import { Card } from '../../components/Card';
import { AddLineButton, LineTable } from '../../components/LineTable';
import { formatCurrency, type FormatSettings } from '../../lib/format';
import { newLine, vatRateLabel, type EditorLine } from '../../lib/lines';
import { documentTotals } from '../../lib/money';

/** The price field's name in the line table, its labels and its refusals. */
export const PRICE_LABEL = 'Prijs per stuk';

interface LinesCardProps {
  title: string;
  lines: EditorLine[];
  onChange: (lines: EditorLine[]) => void;
  editable: boolean;
  settings: FormatSettings | null;
  descriptionPlaceholder: string;
  onRefuse: (message: string) => void;
}

/** The lines of an invoice or credit note; a locked one shows them as text. */
export function LinesCard({ title, lines, onChange, editable, settings, descriptionPlaceholder, onRefuse }: LinesCardProps) {
  return (
    <Card>
      <div className="mb-4 flex items-center justify-between">
        <h2 className="text-lg font-semibold text-text-primary">{title}</h2>
        {editable && <AddLineButton onClick={() => onChange([...lines, newLine()])} />}
      </div>
      <LineTable
        lines={lines}
        onChange={onChange}
        editable={editable}
        settings={settings}
        onRefuse={onRefuse}
        texts={{
          heads: ['OMSCHRIJVING', 'AANTAL', 'PRIJS PER STUK', 'BTW', 'TOTAAL'],
          price: PRICE_LABEL,
          remove: (n) => `Verwijder regel ${n}`,
          descriptionPlaceholder,
        }}
        multilineDescription
        zeroShown={false}
        lockedAsText
      />
    </Card>
  );
}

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
