import { useState, type InputHTMLAttributes } from 'react';

interface LineNumberInputProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'inputMode' | 'value' | 'onChange' | 'onFocus' | 'onBlur'> {
  /** What the field shows while nobody types in it; typing starts from this text, all of it selected. */
  text: string;
  /** The shown text is one the line refused. */
  invalid?: boolean;
  /** The field was left with another text than it showed; a field passed through gives nothing, so its value stays exactly as it was. */
  onEnter: (text: string) => void;
}

/** A quantity or price of a line table: what is typed stays as typed until the field is left. */
export function LineNumberInput({ text, invalid, onEnter, ...rest }: LineNumberInputProps) {
  const [typing, setTyping] = useState<{ from: string; text: string } | null>(null);
  return (
    <input
      {...rest}
      type="text"
      inputMode="decimal"
      aria-invalid={invalid || undefined}
      value={typing?.text ?? text}
      onFocus={(e) => {
        setTyping({ from: text, text });
        const field = e.currentTarget;
        window.setTimeout(() => field.select(), 0);
      }}
      onChange={(e) => {
        const typed = e.target.value;
        setTyping((t) => ({ from: t?.from ?? text, text: typed }));
      }}
      onBlur={() => {
        setTyping(null);
        if (typing && typing.text !== typing.from) onEnter(typing.text);
      }}
    />
  );
}
