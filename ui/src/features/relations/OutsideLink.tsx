import type { ReactNode } from 'react';
import { openUrl } from '../../lib/services';
import { isPlainClick, opensOutside } from './links';

/** A link that opens in the system's own handler instead of the window. */
export function OutsideLink({ href, className = '', children }: { href: string; className?: string; children: ReactNode }) {
  return (
    <a
      href={href}
      target="_blank"
      rel="noreferrer"
      className={`text-accent-primary hover:underline ${className}`}
      onClick={(e) => {
        if (!isPlainClick(e)) return;
        e.preventDefault();
        if (!opensOutside(href)) {
          console.warn('Not opening link:', href);
          return;
        }
        openUrl(href).catch((err: unknown) => console.error('Failed to open link:', err));
      }}
    >
      {children}
    </a>
  );
}
