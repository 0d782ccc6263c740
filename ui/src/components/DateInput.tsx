import type { InputHTMLAttributes } from 'react';
import { meantDate } from '../lib/dates';

interface DateInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange' | 'onBlur'> {
  /** "YYYY-MM-DD", or empty while the field holds no whole date. */
  value: string;
  onChange: (date: string) => void;
}

/**
 * The web view's own date field. A year typed with two digits is read as
 * 20yy once the field is left: while it has the focus the year is still
 * being typed, and "2" on the way to "2026" is no year to correct.
 */
export function DateInput({ value, onChange, ...rest }: DateInputProps) {
  return (
    <input
      {...rest}
      type="date"
      value={value}
      onChange={(e) => onChange(e.target.value)}
      onBlur={(e) => {
        const typed = e.currentTarget.value;
        const meant = meantDate(typed);
        if (meant !== typed) onChange(meant);
      }}
    />
  );
}
