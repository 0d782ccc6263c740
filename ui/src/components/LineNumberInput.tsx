import { useState, type InputHTMLAttributes } from 'react';
import type { FormatSettings } from '../lib/format';
import { parseLineInput } from '../lib/money';

interface LineNumberInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'inputMode' | 'value' | 'onChange' | 'onBlur'> {
  /** What the field shows while nobody types in it; typing starts from this text. */
  text: string;
  /** The company's number format, which the typed text is read in. */
  settings: FormatSettings | null;
  onCommit: (value: number) => void;
}

/**
 * A quantity or price of a line table. What is typed stays as typed; the line
 * takes the value (unreadable or negative as 0) only when the field is left.
 */
export function LineNumberInput({ text, settings, onCommit, onFocus, ...rest }: LineNumberInputProps) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      {...rest}
      type="text"
      inputMode="decimal"
      value={draft ?? text}
      onFocus={(e) => {
        setDraft(text);
        onFocus?.(e);
      }}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={(e) => {
        onCommit(parseLineInput(e.currentTarget.value, settings));
        setDraft(null);
      }}
    />
  );
}
