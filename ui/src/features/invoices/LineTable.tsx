import { Plus, Trash2 } from 'lucide-react';
import { AutoResizeTextarea } from '../../components/AutoResizeTextarea';
import { Card } from '../../components/Card';
import { LineNumberInput } from '../../components/LineNumberInput';
import { formatCurrency, formatNumber, type FormatSettings } from '../../lib/format';
import { LINE_VAT_RATES, lineTotalCents, unitPriceCents } from '../../lib/money';
import { fieldText, newLine, type EditorLine } from './editorLines';

interface LineTableProps {
  title: string;
  lines: EditorLine[];
  onChange: (lines: EditorLine[]) => void;
  editable: boolean;
  /** The company record the editor loaded: the number fields read and show its format. */
  settings: FormatSettings | null;
  descriptionPlaceholder: string;
}

const cell = 'px-3 py-2 align-top';
const head = 'px-3 py-2 text-left text-xs font-semibold tracking-wide text-text-secondary';

/** The line table of the document editors. */
export function LineTable({ title, lines, onChange, editable, settings, descriptionPlaceholder }: LineTableProps) {
  const update = (idx: number, patch: Partial<EditorLine>) =>
    onChange(lines.map((l, i) => (i === idx ? { ...l, ...patch } : l)));

  const numberInput = (idx: number, field: 'quantity' | 'unitPrice', label: string) => (
    <LineNumberInput
      aria-label={`${label} regel ${idx + 1}`}
      placeholder="0"
      className="w-full px-3 py-2 text-right"
      text={fieldText(lines[idx][field], settings)}
      settings={settings}
      onFocus={(e) => e.currentTarget.select()}
      onCommit={(value) => update(idx, { [field]: value })}
    />
  );

  return (
    <Card>
      <div className="mb-4 flex items-center justify-between">
        <h2 className="text-lg font-semibold text-text-primary">{title}</h2>
        {editable && (
          <button type="button" className="btn-secondary px-3 py-1.5 text-sm" onClick={() => onChange([...lines, newLine()])}>
            <Plus size={16} />
            Regel toevoegen
          </button>
        )}
      </div>
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead className="border-b border-border">
            <tr>
              <th className={head}>OMSCHRIJVING</th>
              <th className={`${head} w-28 text-right`}>AANTAL</th>
              <th className={`${head} w-36 text-right`}>PRIJS PER STUK</th>
              <th className={`${head} w-24`}>BTW</th>
              <th className={`${head} w-32 text-right`}>TOTAAL</th>
              {editable && <th className={`${head} w-12`} />}
            </tr>
          </thead>
          <tbody>
            {lines.map((line, idx) => (
              <tr key={idx} className="border-b border-border last:border-0" data-testid="line-row">
                {editable ? (
                  <>
                    <td className={cell}>
                      <AutoResizeTextarea
                        rows={1}
                        aria-label={`Omschrijving regel ${idx + 1}`}
                        placeholder={descriptionPlaceholder}
                        className="w-full resize-none overflow-hidden px-3 py-2"
                        value={line.description}
                        onChange={(e) => update(idx, { description: e.target.value })}
                        onFocus={(e) => e.currentTarget.select()}
                      />
                    </td>
                    <td className={cell}>{numberInput(idx, 'quantity', 'Aantal')}</td>
                    <td className={cell}>{numberInput(idx, 'unitPrice', 'Prijs per stuk')}</td>
                    <td className={cell}>
                      <select
                        className="pl-3"
                        aria-label={`BTW regel ${idx + 1}`}
                        value={line.vatRate}
                        onChange={(e) => update(idx, { vatRate: Number(e.target.value) })}
                      >
                        {LINE_VAT_RATES.map((r) => (
                          <option key={r} value={r}>{`${r}%`}</option>
                        ))}
                      </select>
                    </td>
                  </>
                ) : (
                  <>
                    <td className={`${cell} whitespace-pre-line text-text-primary`}>{line.description || '-'}</td>
                    <td className={`${cell} text-right`}>{formatNumber(line.quantity, 2, settings)}</td>
                    <td className={`${cell} text-right`}>{formatCurrency(unitPriceCents(line.unitPrice), settings)}</td>
                    <td className={cell}>{`${line.vatRate}%`}</td>
                  </>
                )}
                <td className={`${cell} text-right font-medium text-text-primary`} data-testid="line-total">
                  {formatCurrency(lineTotalCents(line))}
                </td>
                {editable && (
                  <td className={cell}>
                    {lines.length > 1 && (
                      <button
                        type="button"
                        title="Verwijderen"
                        aria-label={`Verwijder regel ${idx + 1}`}
                        className="rounded p-1 text-text-muted hover:text-danger"
                        onClick={() => onChange(lines.filter((_, i) => i !== idx))}
                      >
                        <Trash2 size={16} />
                      </button>
                    )}
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Card>
  );
}
