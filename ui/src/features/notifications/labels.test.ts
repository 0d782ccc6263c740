import { describe, expect, it } from 'vitest';
import type { InvoiceNotification } from '../../lib/types';
import {
  badgeText,
  bellLabel,
  COOLDOWN_MS,
  desktopText,
  planAnnouncements,
  pruneSeen,
  sortForBell,
  statusLabel,
  unreadCount,
} from './labels';

const item = (id: string, days: number, due = '2025-01-10'): InvoiceNotification => ({
  invoice_id: id,
  invoice_number: `INV-2025-${id}`,
  due_date: due,
  days_until_due: days,
  is_overdue: days < 0,
  amount: 12100,
});

describe('reminder texts', () => {
  it.each([
    [-3, '3 dagen verlopen', 'danger', '⚠️ Factuur Verlopen', 'Factuur INV-2025-a is 3 dagen verlopen. Openstaand: € 121,00'],
    [-1, '1 dag verlopen', 'danger', '⚠️ Factuur Verlopen', 'Factuur INV-2025-a is 1 dag verlopen. Openstaand: € 121,00'],
    [0, 'Vervalt vandaag', 'warning', '🔔 Factuur Vervalt Vandaag', 'Factuur INV-2025-a vervalt vandaag. Openstaand: € 121,00'],
    [1, 'Vervalt over 1 dag', 'neutral', '📅 Factuur Vervalt Binnenkort', 'Factuur INV-2025-a vervalt over 1 dag. Openstaand: € 121,00'],
    [5, 'Vervalt over 5 dagen', 'neutral', '📅 Factuur Vervalt Binnenkort', 'Factuur INV-2025-a vervalt over 5 dagen. Openstaand: € 121,00'],
  ])('%d days until due', (days, label, tone, title, body) => {
    expect(statusLabel(item('a', days))).toEqual({ label, tone });
    expect(desktopText(item('a', days), '€ 121,00')).toEqual({ title, body });
  });
});

describe('bell list', () => {
  it('puts overdue items first, then by due date, keeping equal ones in order', () => {
    const list = [item('b', 3, '2025-01-13'), item('a', 0, '2025-01-10'), item('c', -2, '2025-01-08'), item('d', 3, '2025-01-13')];
    expect(sortForBell(list).map((i) => i.invoice_id)).toEqual(['c', 'a', 'b', 'd']);
  });

  it('counts unread items and caps the badge', () => {
    const list = [item('a', 1), item('b', 2), item('c', 3)];
    expect(unreadCount(list, { b: 1 })).toBe(2);
    expect(unreadCount(list, { toString: 1 })).toBe(3);
    expect([badgeText(1), badgeText(99), badgeText(120)]).toEqual(['1', '99', '99+']);
    expect([bellLabel(0), bellLabel(2)]).toEqual(['Notificaties', 'Notificaties (2 ongelezen)']);
  });

  it('keeps only the seen marks of invoices still listed', () => {
    expect(pruneSeen({ a: 5, gone: 6 }, [item('a', 1), item('b', 2)])).toEqual({ a: 5 });
  });
});

describe('desktop cooldown', () => {
  const now = 10 * COOLDOWN_MS;

  it('announces an invoice at most once a day and prunes old entries', () => {
    const plan = planAnnouncements(
      [item('recent', 1), item('dayOld', 1), item('new', 1)],
      { recent: now - COOLDOWN_MS + 1, dayOld: now - COOLDOWN_MS, stale: now - 2 * COOLDOWN_MS },
      now,
    );
    expect(plan.announce.map((i) => i.invoice_id)).toEqual(['dayOld', 'new']);
    expect(plan.cooldown).toEqual({ recent: now - COOLDOWN_MS + 1, dayOld: now, new: now });
  });

  it('announces nothing when every invoice was announced within the day', () => {
    expect(planAnnouncements([item('a', 1)], { a: now - 1000 }, now).announce).toEqual([]);
  });
});
