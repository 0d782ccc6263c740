import { useState } from 'react';
import { formatNumber, type FormatSettings } from '../../lib/format';
import { parseLineInput } from '../../lib/money';

interface LineNumberFieldProps {
  value: number;
  onCommit: (value: number) => void;
  label: string;
  disabled?: boolean;
  settings: FormatSettings | null;
}

/**
 * A quantity or price typed in the company's number format: raw text while
 * focused, the parsed value (0 for anything unreadable) once it loses focus.
 */
export function LineNumberField({ value, onCommit, label, disabled, settings }: LineNumberFieldProps) {
  const [text, setText] = useState<string | null>(null);
  const shown = value === 0 ? '' : formatNumber(value, 2, settings);
  return (
    <input
      type="text"
      inputMode="decimal"
      aria-label={label}
      placeholder="0"
      disabled={disabled}
      className="w-full px-2 py-1.5 text-right text-sm"
      value={text ?? shown}
      onFocus={(e) => {
        setText(shown);
        const input = e.currentTarget;
        window.setTimeout(() => input.select(), 0);
      }}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        if (text !== null) onCommit(parseLineInput(text, settings));
        setText(null);
      }}
    />
  );
}
