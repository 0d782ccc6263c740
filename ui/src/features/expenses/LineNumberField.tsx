import { LineNumberInput } from '../../components/LineNumberInput';
import { formatNumber, type FormatSettings } from '../../lib/format';

interface LineNumberFieldProps {
  value: number;
  onCommit: (value: number) => void;
  label: string;
  disabled?: boolean;
  settings: FormatSettings | null;
}

/** A quantity or price of an expense line: empty for 0, selected once focused. */
export function LineNumberField({ value, onCommit, label, disabled, settings }: LineNumberFieldProps) {
  return (
    <LineNumberInput
      aria-label={label}
      placeholder="0"
      disabled={disabled}
      className="w-full px-2 py-1.5 text-right text-sm"
      text={value === 0 ? '' : formatNumber(value, 2, settings)}
      settings={settings}
      onFocus={(e) => {
        const input = e.currentTarget;
        window.setTimeout(() => input.select(), 0);
      }}
      onCommit={onCommit}
    />
  );
}
