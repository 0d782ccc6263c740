import { useLayoutEffect, useRef, type FocusEvent, type TextareaHTMLAttributes } from 'react';

function fit(el: HTMLTextAreaElement | null): void {
  if (!el) return;
  el.style.height = 'auto';
  el.style.height = `${el.scrollHeight}px`;
}

/** A multi-line field that grows and shrinks with its content. */
export function AutoResizeTextarea({ onFocus, onInput, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  const ref = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => fit(ref.current), [rest.value]);

  return (
    <textarea
      ref={ref}
      {...rest}
      onInput={(e) => {
        fit(e.currentTarget);
        onInput?.(e);
      }}
      onFocus={(e: FocusEvent<HTMLTextAreaElement>) => {
        fit(e.currentTarget);
        onFocus?.(e);
      }}
    />
  );
}
