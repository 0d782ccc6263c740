import { Bell, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { AlertBanner } from '../../components/AlertBanner';
import { Badge } from '../../components/Badge';
import { getInvoiceNotifications } from '../../lib/commands';
import { formatCurrency, formatDate } from '../../lib/format';
import { readTimeMap, writeTimeMap } from '../../lib/storage';
import type { InvoiceNotification } from '../../lib/types';
import {
  badgeText,
  bellLabel,
  LOOK_AHEAD_DAYS,
  pruneSeen,
  SEEN_KEY,
  sortForBell,
  statusLabel,
  unreadCount,
} from './labels';

const REFRESH_MS = 900_000;

export function NotificationBell({
  onOpenInvoiceById,
  invoicesStored,
}: {
  onOpenInvoiceById: (id: string) => void;
  /** Grows whenever an invoice or credit note is stored, changes status or is deleted. */
  invoicesStored: number;
}) {
  const [items, setItems] = useState<InvoiceNotification[]>([]);
  const [seen, setSeen] = useState<Record<string, number>>(() => readTimeMap(SEEN_KEY));
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);

  const load = useCallback(async (quiet: boolean) => {
    if (!quiet) setLoading(true);
    try {
      setItems(sortForBell(await getInvoiceNotifications(LOOK_AHEAD_DAYS)));
      setFailed(false);
    } catch (e) {
      console.error('Failed to load invoice notifications:', e);
      setFailed(true);
    } finally {
      if (!quiet) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load(true);
    const timer = window.setInterval(() => void load(true), REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [load]);

  // What falls due changes with every stored invoice or credit note.
  const storedSeen = useRef(invoicesStored);
  useEffect(() => {
    if (storedSeen.current === invoicesStored) return;
    storedSeen.current = invoicesStored;
    void load(true);
  }, [invoicesStored, load]);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    const onPointer = (e: MouseEvent) => {
      if (rootRef.current && !rootRef.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('mousedown', onPointer);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('mousedown', onPointer);
    };
  }, [open]);

  const saveSeen = (next: Record<string, number>) => {
    const pruned = pruneSeen(next, items);
    writeTimeMap(SEEN_KEY, pruned);
    setSeen(pruned);
  };

  const unread = unreadCount(items, seen);

  const toggle = () => {
    const opening = !open;
    setOpen(opening);
    if (opening) void load(false);
  };

  const markAllRead = () => {
    const now = Date.now();
    const next = { ...seen };
    for (const item of items) next[item.invoice_id] = now;
    saveSeen(next);
  };

  const openItem = (item: InvoiceNotification) => {
    saveSeen({ ...seen, [item.invoice_id]: Date.now() });
    setOpen(false);
    onOpenInvoiceById(item.invoice_id);
  };

  return (
    <div ref={rootRef} className="relative">
      <button
        type="button"
        data-testid="notification-bell"
        aria-label={bellLabel(unread)}
        aria-expanded={open}
        onClick={toggle}
        className="relative rounded-lg p-2 text-text-secondary hover:bg-bg hover:text-text-primary"
      >
        <Bell size={20} />
        {unread > 0 && (
          <span className="absolute -top-0.5 -right-0.5 min-w-[1.125rem] rounded-full bg-danger px-1 text-center text-[0.6875rem] leading-[1.125rem] font-semibold text-white">
            {badgeText(unread)}
          </span>
        )}
      </button>
      {open && (
        <div
          role="dialog"
          aria-label="Notificaties"
          data-testid="notification-panel"
          className="absolute top-full right-0 z-50 mt-2 w-[420px] max-w-[90vw] rounded-xl border border-border bg-surface shadow-lg"
        >
          <div className="flex items-start justify-between gap-3 border-b border-border p-4">
            <div>
              <h2 className="font-semibold text-text-primary">Notificaties</h2>
              <p className="text-xs text-text-secondary">Openstaande facturen die vervallen of verlopen zijn</p>
            </div>
            <div className="flex shrink-0 gap-2">
              <button type="button" onClick={() => void load(false)} className="btn-secondary px-2.5 py-1 text-xs">
                <RefreshCw size={14} />
                Ververs
              </button>
              <button
                type="button"
                onClick={markAllRead}
                disabled={unread === 0}
                className="btn-secondary px-2.5 py-1 text-xs disabled:cursor-not-allowed disabled:opacity-50"
              >
                Alles gelezen
              </button>
            </div>
          </div>
          {failed && (
            <div className="px-4 pt-3">
              <AlertBanner variant="error" onDismiss={() => setFailed(false)}>
                Kon notificaties niet laden
              </AlertBanner>
            </div>
          )}
          {loading ? (
            <p className="p-4 text-sm text-text-secondary">Laden…</p>
          ) : items.length === 0 ? (
            <p className="p-4 text-sm text-text-secondary">Geen meldingen 🎉</p>
          ) : (
            <ul className="max-h-[360px] overflow-y-auto py-1">
              {items.map((item) => {
                const isUnread = !Object.hasOwn(seen, item.invoice_id);
                const status = statusLabel(item);
                return (
                  <li key={item.invoice_id}>
                    <button
                      type="button"
                      onClick={() => openItem(item)}
                      className={`flex w-full items-start justify-between gap-3 px-4 py-3 text-left hover:bg-bg ${isUnread ? 'bg-accent-primary/5' : ''}`}
                    >
                      <div className="min-w-0">
                        <div className="flex flex-wrap items-center gap-2">
                          <span className="font-medium text-text-primary">Factuur {item.invoice_number}</span>
                          {isUnread && (
                            <Badge tone="info" size="sm">
                              Nieuw
                            </Badge>
                          )}
                          <Badge tone={status.tone} size="sm">
                            {status.label}
                          </Badge>
                        </div>
                        <p className="mt-1 text-xs text-text-secondary">Vervaldatum: {formatDate(item.due_date)}</p>
                      </div>
                      <span className="shrink-0 text-sm font-semibold text-text-primary">{formatCurrency(item.amount)}</span>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
