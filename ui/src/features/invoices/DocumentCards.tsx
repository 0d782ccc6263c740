import type { ReactNode } from 'react';
import { Card } from '../../components/Card';
import { AddLineButton, LineTable } from '../../components/LineTable';
import type { FormatSettings } from '../../lib/format';
import { newLine, type EditorLine } from '../../lib/lines';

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
