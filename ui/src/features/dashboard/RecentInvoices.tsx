import { FileText } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { getBusinesses } from '../../lib/commands';
import { formatCurrency, formatDate, NOT_LOADED_TEXT } from '../../lib/format';
import type { Invoice } from '../../lib/types';
import { invoiceStatusBadges } from '../../lib/vocab';
import { rowDate } from './dashboardFigures';

/** `invoices` is null when they did not load. */
export function RecentInvoices({ invoices, onOpenInvoice, onNavigateToInvoices }: {
  invoices: Invoice[] | null;
  onOpenInvoice: (invoice: Invoice) => void;
  onNavigateToInvoices: () => void;
}) {
  const [names, setNames] = useState<Map<string, string> | null>(null);

  useEffect(() => {
    let live = true;
    getBusinesses()
      .then((list) => live && setNames(new Map(list.map((b) => [b.id, b.name]))))
      .catch((e) => console.error('Failed to load businesses:', e));
    return () => {
      live = false;
    };
  }, []);

  return (
    <Card>
      <div className="mb-4 flex items-start justify-between gap-4">
        <div>
          <h2 className="font-semibold text-text-primary">Recente Facturen</h2>
          {invoices !== null && (
            <p className="text-sm text-text-secondary">{invoices.length === 0 ? 'Geen facturen' : `Laatste ${invoices.length} facturen`}</p>
          )}
        </div>
        <button type="button" onClick={onNavigateToInvoices} className="text-sm font-medium text-accent-primary hover:underline">
          Bekijk alle
        </button>
      </div>
      {invoices === null ? (
        <p className="py-8 text-center text-sm text-danger">{NOT_LOADED_TEXT}</p>
      ) : invoices.length === 0 ? (
        <div className="flex flex-col items-center py-8 text-text-muted">
          <FileText size={48} />
          <p className="mt-3 text-sm">Geen facturen gevonden</p>
        </div>
      ) : (
        <ul className="space-y-2">
          {invoices.map((invoice) => {
            const badge = invoiceStatusBadges[invoice.status];
            const { date, overdue } = rowDate(invoice);
            return (
              <li key={invoice.id}>
                <button
                  type="button"
                  onClick={() => onOpenInvoice(invoice)}
                  className="group w-full rounded-lg border border-border px-3 py-2 text-left hover:bg-accent-primary/5"
                >
                  <span className="flex items-center justify-between gap-3">
                    <span className="min-w-0 truncate font-medium text-text-primary">{invoice.invoice_number}</span>
                    <span className="shrink-0 font-medium text-text-primary group-hover:text-accent-primary">{formatCurrency(invoice.total)}</span>
                  </span>
                  <span className="mt-1 flex items-center justify-between gap-3 text-xs">
                    <span className="min-w-0 truncate text-text-secondary">
                      {names === null ? '...' : (names.get(invoice.business_id) ?? 'Onbekend bedrijf')}
                    </span>
                    <span className="flex shrink-0 items-center gap-2">
                      <Badge tone={badge.tone} size="sm">{badge.label}</Badge>
                      <span className={overdue ? 'text-danger' : 'text-text-secondary'}>{formatDate(date)}</span>
                    </span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}
