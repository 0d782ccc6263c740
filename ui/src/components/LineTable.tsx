import { Plus, Trash2 } from 'lucide-react';
import { formatCurrency, type FormatSettings } from '../lib/format';
import {
  enterLineNumber,
  numberFieldLabel,
  numberFieldText,
  tooLargeText,
  vatRateChoices,
  vatRateText,
  type EditorLine,
  type LineNumberField,
} from '../lib/lines';
import { lineTotalCents, unitPriceCents } from '../lib/money';
import { onPress } from '../lib/oneAtATime';
import { editedLine, lineKey } from '../lib/typedSince';
import { AutoResizeTextarea } from './AutoResizeTextarea';
import { LineNumberInput } from './LineNumberInput';

/** The words of one editor's line table. */
export interface LineTableTexts {
  /** The column heads: description, quantity, price, VAT rate, total. */
  heads: readonly [string, string, string, string, string];
  /** The price field's name in its label and its refusals, before " regel n". */
  price: string;
  /** The label of line n's remove button. */
  remove: (n: number) => string;
  descriptionPlaceholder: string;
}

interface LineTableProps {
  lines: readonly EditorLine[];
  onChange: (lines: EditorLine[]) => void;
  editable: boolean;
  /** The company record the editor loaded: the number fields read and show its format. */
  settings: FormatSettings | null;
  /** Shows why a number field refused what it was given. */
  onRefuse: (message: string) => void;
  texts: LineTableTexts;
  /** A description of several rows in a growing text area, or a one-line field. */
  multilineDescription: boolean;
  /** A 0 shows as 0,00, or as an empty field with the placeholder "0". */
  zeroShown: boolean;
  /** A table that cannot be edited shows plain texts instead of disabled fields. */
  lockedAsText?: boolean;
  /** The cents of a line's total cell; its amount excluding VAT unless given. */
  totalOf?: (line: EditorLine) => number;
}

const cell = 'px-2 py-2 align-top';
const head = 'px-2 py-2 text-left text-xs font-semibold tracking-wide text-text-secondary';

/** The line table of the document editors. */
export function LineTable({
  lines,
  onChange,
  editable,
  settings,
  onRefuse,
  texts,
  multilineDescription,
  zeroShown,
  lockedAsText = false,
  totalOf = lineTotalCents,
}: LineTableProps) {
  const update = (idx: number, line: EditorLine) => onChange(lines.map((l, i) => (i === idx ? editedLine(l, line) : l)));
  const asText = !editable && lockedAsText;

  const numberField = (idx: number, field: LineNumberField) => {
    const line = lines[idx];
    const label = numberFieldLabel(field, idx, texts.price);
    const refused = line.refused?.[field];
    return (
      <LineNumberInput
        aria-label={label}
        placeholder={zeroShown ? undefined : '0'}
        disabled={!editable}
        className="w-full px-2 py-1.5 text-right"
        text={refused ?? numberFieldText(line[field], settings, zeroShown)}
        invalid={refused !== undefined}
        onEnter={(text) => {
          const entered = enterLineNumber(line, field, text, settings);
          update(idx, entered.line);
          if (entered.refused) onRefuse(tooLargeText(label, text, settings));
        }}
      />
    );
  };

  const description = (idx: number) => {
    const line = lines[idx];
    const common = {
      'aria-label': `Omschrijving regel ${idx + 1}`,
      placeholder: texts.descriptionPlaceholder,
      disabled: !editable,
      value: line.description,
    };
    return multilineDescription ? (
      <AutoResizeTextarea
        {...common}
        rows={1}
        className="w-full resize-none overflow-hidden px-2 py-1.5"
        onChange={(e) => update(idx, { ...line, description: e.target.value })}
        onFocus={(e) => e.currentTarget.select()}
      />
    ) : (
      <input {...common} type="text" className="w-full px-2 py-1.5" onChange={(e) => update(idx, { ...line, description: e.target.value })} />
    );
  };

  const [descriptionHead, quantityHead, priceHead, vatHead, totalHead] = texts.heads;
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <thead className="border-b border-border">
          <tr>
            <th className={head}>{descriptionHead}</th>
            <th className={`${head} w-28 text-right`}>{quantityHead}</th>
            <th className={`${head} w-36 text-right`}>{priceHead}</th>
            <th className={`${head} w-24`}>{vatHead}</th>
            <th className={`${head} w-32 text-right`}>{totalHead}</th>
            {editable && <th className={`${head} w-12`} />}
          </tr>
        </thead>
        <tbody>
          {lines.map((line, idx) => (
            <tr key={lineKey(line)} className="border-b border-border last:border-0">
              {asText ? (
                <>
                  <td className={`${cell} whitespace-pre-line text-text-primary`}>{line.description || '-'}</td>
                  <td className={`${cell} text-right`}>{numberFieldText(line.quantity, settings, true)}</td>
                  <td className={`${cell} text-right`}>{formatCurrency(unitPriceCents(line.unitPrice), settings)}</td>
                  <td className={cell}>{vatRateText(line.vatRate, settings)}</td>
                </>
              ) : (
                <>
                  <td className={cell}>{description(idx)}</td>
                  <td className={cell}>{numberField(idx, 'quantity')}</td>
                  <td className={cell}>{numberField(idx, 'unitPrice')}</td>
                  <td className={cell}>
                    <select
                      className="w-full px-2 py-1.5"
                      aria-label={`BTW regel ${idx + 1}`}
                      disabled={!editable}
                      value={line.vatRate}
                      onChange={(e) => update(idx, { ...line, vatRate: Number(e.target.value) })}
                    >
                      {vatRateChoices(line.vatRate).map((rate) => (
                        <option key={rate} value={rate}>
                          {vatRateText(rate, settings)}
                        </option>
                      ))}
                    </select>
                  </td>
                </>
              )}
              <td className={`${cell} pt-3.5 text-right font-medium text-text-primary`} data-testid={`line-total-${idx + 1}`}>
                {formatCurrency(totalOf(line), settings)}
              </td>
              {editable && (
                <td className={cell}>
                  {lines.length > 1 && (
                    <button
                      type="button"
                      title="Verwijderen"
                      aria-label={texts.remove(idx + 1)}
                      className="rounded p-1 text-text-muted hover:text-danger"
                      // The rows move up after a removal: the second press of a double
                      // click would land on the next line's button.
                      onClick={onPress(() => onChange(lines.filter((_, i) => i !== idx)))}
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

/** Appends a new line to a line table; a double click appends one. */
export function AddLineButton({ onClick }: { onClick: () => void }) {
  return (
    <button type="button" className="btn-secondary px-3 py-1.5 text-sm" onClick={onPress(onClick)}>
      <Plus size={16} />
      Regel toevoegen
    </button>
  );
}
