import { shownRange } from '../lib/paging';

interface PagerProps {
  page: number;
  pages: number;
  /** The number of rows after search and filter. */
  total: number;
  /** What the rows are, in the plural ("facturen"). */
  noun: string;
  onPage: (page: number) => void;
}

/** "Toont 1–10 van 23 facturen" with Vorige, one button per page and Volgende. */
export function Pager({ page, pages, total, noun, onPage }: PagerProps) {
  const { first, last } = shownRange(page, total);
  const button = 'rounded-md border border-border px-3 py-1 text-sm disabled:cursor-not-allowed disabled:opacity-50';
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 border-t border-border px-4 py-3 text-sm text-text-secondary">
      <span>{`Toont ${first}–${last} van ${total} ${noun}`}</span>
      <div className="flex flex-wrap items-center gap-1">
        <button type="button" className={button} disabled={page <= 1} onClick={() => onPage(page - 1)}>
          Vorige
        </button>
        {Array.from({ length: pages }, (_, i) => i + 1).map((n) => (
          <button
            key={n}
            type="button"
            aria-current={n === page ? 'page' : undefined}
            className={n === page ? `${button} border-accent-primary bg-accent-primary text-white` : button}
            onClick={() => onPage(n)}
          >
            {n}
          </button>
        ))}
        <button type="button" className={button} disabled={page >= pages} onClick={() => onPage(page + 1)}>
          Volgende
        </button>
      </div>
    </div>
  );
}
