import { Trash2 } from 'lucide-react';
import type { Dispatch, SetStateAction } from 'react';
import { AutoResizeTextarea } from '../../components/AutoResizeTextarea';
import { LineNumberInput } from '../../components/LineNumberInput';
import { formatCurrency, formatNumber, type FormatSettings } from '../../lib/format';
import { LINE_VAT_RATES } from '../../lib/money';
import { rowTotal, type Row } from './offerteEditor';

interface NumberFieldProps {
  label: string;
  value: number;
  disabled: boolean;
  settings: FormatSettings | null;
  onCommit: (value: number) => void;
}

/** A quantity or price, shown with two decimals in the company's format. */
function NumberField({ label, value, disabled, settings, onCommit }: NumberFieldProps) {
  return (
    <LineNumberInput
      aria-label={label}
      disabled={disabled}
      text={formatNumber(value, 2, settings)}
      settings={settings}
      onFocus={(e) => {
        const field = e.currentTarget;
        window.setTimeout(() => field.select(), 0);
      }}
      onCommit={onCommit}
      className="w-full px-2 py-1.5 text-right"
    />
  );
}

interface LineRowsProps {
  rows: Row[];
  setRows: Dispatch<SetStateAction<Row[]>>;
  readOnly: boolean;
  settings: FormatSettings | null;
}

/** The quote lines as a table of editable rows with their amounts excluding VAT. */
export function LineRows({ rows, setRows, readOnly, settings }: LineRowsProps) {
  const update = (index: number, change: Partial<Row>) =>
    setRows((all) => all.map((row, i) => (i === index ? { ...row, ...change } : row)));
  const removable = !readOnly && rows.length > 1;

  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <thead className="border-b border-border text-left text-text-secondary">
          <tr>
            <th className="py-2 pr-2 font-medium">Omschrijving</th>
            <th className="w-24 px-2 py-2 text-right font-medium">Aantal</th>
            <th className="w-32 px-2 py-2 text-right font-medium">Prijs (€)</th>
            <th className="w-24 px-2 py-2 font-medium">BTW %</th>
            <th className="w-28 px-2 py-2 text-right font-medium">Totaal</th>
            {!readOnly && <th className="w-10" />}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, i) => (
            <tr key={i} className="border-b border-border align-top last:border-b-0">
              <td className="py-2 pr-2">
                <AutoResizeTextarea
                  rows={1}
                  aria-label={`Omschrijving regel ${i + 1}`}
                  placeholder="Omschrijving..."
                  value={row.description}
                  disabled={readOnly}
                  onFocus={(e) => e.currentTarget.select()}
                  onChange={(e) => update(i, { description: e.target.value })}
                  className="w-full resize-none overflow-hidden px-2 py-1.5"
                />
              </td>
              <td className="px-2 py-2">
                <NumberField
                  label={`Aantal regel ${i + 1}`}
                  value={row.quantity}
                  disabled={readOnly}
                  settings={settings}
                  onCommit={(quantity) => update(i, { quantity })}
                />
              </td>
              <td className="px-2 py-2">
                <NumberField
                  label={`Prijs regel ${i + 1}`}
                  value={row.unit_price}
                  disabled={readOnly}
                  settings={settings}
                  onCommit={(unit_price) => update(i, { unit_price })}
                />
              </td>
              <td className="px-2 py-2">
                <select
                  aria-label={`BTW regel ${i + 1}`}
                  value={row.vat_rate}
                  disabled={readOnly}
                  onChange={(e) => update(i, { vat_rate: Number(e.target.value) })}
                  className="w-full px-2 py-1.5"
                >
                  {LINE_VAT_RATES.map((rate) => (
                    <option key={rate} value={rate}>
                      {rate}%
                    </option>
                  ))}
                </select>
              </td>
              <td className="px-2 pt-3.5 pb-2 text-right font-medium text-text-primary" data-testid={`line-total-${i + 1}`}>
                {formatCurrency(rowTotal(row), settings)}
              </td>
              {!readOnly && (
                <td className="py-2 pl-1">
                  {removable && (
                    <button
                      type="button"
                      aria-label={`Regel ${i + 1} verwijderen`}
                      title="Regel verwijderen"
                      onClick={() => setRows((all) => all.filter((_, j) => j !== i))}
                      className="rounded-md p-2 text-text-muted hover:bg-bg hover:text-danger"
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
  );
}
