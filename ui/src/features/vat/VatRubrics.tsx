import { ChevronDown, ChevronUp, FileText } from 'lucide-react';
import type { ReactNode } from 'react';
import { formatCurrency, formatDate } from '../../lib/format';
import type { Invoice } from '../../lib/types';
import type { VatContribution } from './vatReturn';

export type ListKey = 'r1_21' | 'r1_9' | 'r3_export' | 'r3_eu' | 'r5b' | 'unclassified';

const SHOWN_CONTRIBUTIONS = 50;

export function Toggle({ open, onToggle, shown, hidden }: { open: boolean; onToggle: () => void; shown: string; hidden: string }) {
  return (
    <button type="button" aria-expanded={open} onClick={onToggle}
      className="mt-3 inline-flex items-center gap-1 text-sm font-medium text-accent-primary hover:underline">
      {open ? shown : hidden}
      {open ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
    </button>
  );
}

/** A rubric's box: its title and sums, and its list behind a chevron. */
export function RubricBox({ title, turnover, vat, open, onToggle, children }: {
  title: string;
  turnover: number;
  vat: number;
  open: boolean;
  onToggle: () => void;
  children: ReactNode;
}) {
  return (
    <div className="card p-4">
      <button type="button" aria-expanded={open} onClick={onToggle} className="flex w-full items-start justify-between gap-4 text-left">
        <span>
          <span className="block font-medium text-text-primary">{title}</span>
          <span className="mt-1 block text-sm text-text-secondary">
            Omzet {formatCurrency(turnover)} • BTW {formatCurrency(vat)}
          </span>
        </span>
        <span className="shrink-0 text-text-muted">{open ? <ChevronUp size={18} /> : <ChevronDown size={18} />}</span>
      </button>
      {open && <div className="mt-3">{children}</div>}
    </div>
  );
}

type RowKind = 'rubric1' | 'rubric3' | 'rubric5b' | 'unclassified';

/** The first 50 contributions in computation order, and a count of the rest. */
export function ContributionList({ kind, contributions, invoicesById, onOpenInvoice, countRest = true }: {
  kind: RowKind;
  contributions: VatContribution[];
  invoicesById: ReadonlyMap<string, Invoice>;
  onOpenInvoice: (invoice: Invoice) => void;
  countRest?: boolean;
}) {
  if (contributions.length === 0) return <p className="text-sm text-text-muted">Geen posten.</p>;
  const rest = contributions.length - SHOWN_CONTRIBUTIONS;
  return (
    <ul className="space-y-2">
      {contributions.slice(0, SHOWN_CONTRIBUTIONS).map((c, i) => (
        <ContributionRow key={i} kind={kind} c={c} invoicesById={invoicesById} onOpenInvoice={onOpenInvoice} />
      ))}
      {countRest && rest > 0 && <li className="text-sm italic text-text-muted">… en nog {rest} meer posten</li>}
    </ul>
  );
}

function ContributionRow({ kind, c, invoicesById, onOpenInvoice }: {
  kind: RowKind;
  c: VatContribution;
  invoicesById: ReadonlyMap<string, Invoice>;
  onOpenInvoice: (invoice: Invoice) => void;
}) {
  const number = c.ref.source_number ?? '-';
  const date = formatDate(c.ref.source_date);
  const base = formatCurrency(c.base_cents);
  const [head, amount, detail] = {
    rubric1: [number, formatCurrency(c.vat_cents), `${date} • basis ${base} • ${c.classification}`],
    rubric3: [number, base, `${date} • ${c.classification}`],
    rubric5b: [c.line_description, formatCurrency(c.vat_cents), `${date} • ${c.classification} • basis ${base}`],
    unclassified: [c.ref.source_number ?? c.line_description, base, `${date} • ${c.classification}`],
  }[kind];
  const invoice = kind !== 'unclassified' && c.ref.source_type === 'invoice' ? invoicesById.get(c.ref.source_id) : undefined;
  return (
    <li className="rounded-lg border border-border px-3 py-2 text-sm">
      <div className="flex items-start justify-between gap-3">
        <span className="min-w-0 truncate font-medium text-text-primary">{head}</span>
        <span className="shrink-0 font-medium text-text-primary">{amount}</span>
      </div>
      <p className="mt-0.5 text-xs text-text-secondary">{detail}</p>
      {invoice && (
        <button type="button" onClick={() => onOpenInvoice(invoice)}
          className="mt-1 inline-flex items-center gap-1 text-xs font-medium text-accent-primary hover:underline">
          <FileText size={14} />
          Open factuur
        </button>
      )}
    </li>
  );
}
