import type { InvoiceNotification } from '../../lib/types';
import type { BadgeTone } from '../../lib/vocab';

export const SEEN_KEY = 'invoice_notifications_seen_v1';
export const COOLDOWN_KEY = 'invoice_notification_cooldown_v1';
export const LOOK_AHEAD_DAYS = 7;
export const COOLDOWN_MS = 86_400_000;

function days(n: number): string {
  return `${n} dag${n === 1 ? '' : 'en'}`;
}

export function statusLabel(item: InvoiceNotification): { label: string; tone: BadgeTone } {
  const n = Math.abs(item.days_until_due);
  if (item.is_overdue) return { label: `${days(n)} verlopen`, tone: 'danger' };
  if (item.days_until_due === 0) return { label: 'Vervalt vandaag', tone: 'warning' };
  return { label: `Vervalt over ${days(n)}`, tone: 'neutral' };
}

export function desktopText(item: InvoiceNotification, amount: string): { title: string; body: string } {
  const n = Math.abs(item.days_until_due);
  if (item.is_overdue) {
    return {
      title: '⚠️ Factuur Verlopen',
      body: `Factuur ${item.invoice_number} is ${days(n)} verlopen. Openstaand: ${amount}`,
    };
  }
  if (item.days_until_due === 0) {
    return {
      title: '🔔 Factuur Vervalt Vandaag',
      body: `Factuur ${item.invoice_number} vervalt vandaag. Openstaand: ${amount}`,
    };
  }
  return {
    title: '📅 Factuur Vervalt Binnenkort',
    body: `Factuur ${item.invoice_number} vervalt over ${days(item.days_until_due)}. Openstaand: ${amount}`,
  };
}

/** Overdue first, then by due date; equal items keep the native order. */
export function sortForBell(items: InvoiceNotification[]): InvoiceNotification[] {
  return [...items].sort((a, b) => {
    if (a.is_overdue !== b.is_overdue) return a.is_overdue ? -1 : 1;
    return a.due_date < b.due_date ? -1 : a.due_date > b.due_date ? 1 : 0;
  });
}

export function unreadCount(items: InvoiceNotification[], seen: Record<string, number>): number {
  return items.filter((i) => !Object.hasOwn(seen, i.invoice_id)).length;
}

export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

export function bellLabel(count: number): string {
  return count > 0 ? `Notificaties (${count} ongelezen)` : 'Notificaties';
}

/** The seen marks of the invoices still listed, so one that returns counts as new. */
export function pruneSeen(seen: Record<string, number>, items: InvoiceNotification[]): Record<string, number> {
  const kept: Record<string, number> = {};
  for (const item of items) if (Object.hasOwn(seen, item.invoice_id)) kept[item.invoice_id] = seen[item.invoice_id];
  return kept;
}

/**
 * One desktop pass: which items to announce now, and the cooldown map to store
 * (entries younger than a day) when anything was announced.
 */
export function planAnnouncements(
  items: InvoiceNotification[],
  cooldown: Record<string, number>,
  now: number,
): { announce: InvoiceNotification[]; cooldown: Record<string, number> } {
  const next = { ...cooldown };
  const announce: InvoiceNotification[] = [];
  for (const item of items) {
    const last = next[item.invoice_id];
    if (last !== undefined && now - last < COOLDOWN_MS) continue;
    announce.push(item);
    next[item.invoice_id] = now;
  }
  const kept: Record<string, number> = {};
  for (const [id, time] of Object.entries(next)) if (now - time < COOLDOWN_MS) kept[id] = time;
  return { announce, cooldown: kept };
}
