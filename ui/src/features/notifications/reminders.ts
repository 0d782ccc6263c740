import { getInvoiceNotifications } from '../../lib/commands';
import { formatCurrency } from '../../lib/format';
import { notificationPermissionGranted } from '../../lib/services';
import { readTimeMap, writeTimeMap } from '../../lib/storage';
import { COOLDOWN_KEY, desktopText, LOOK_AHEAD_DAYS, planAnnouncements } from './labels';

const CHECK_INTERVAL_MS = 3_600_000;

export function showDesktopNotification(title: string, body: string, overdue: boolean): void {
  // Only overdue invoices come with the system's default sound.
  new Notification(title, { body, silent: !overdue });
}

async function permitted(): Promise<boolean> {
  if (typeof Notification === 'undefined') return false;
  if (Notification.permission === 'granted') return true;
  if (Notification.permission === 'denied') return false;
  if (await notificationPermissionGranted()) return true;
  return (await Notification.requestPermission()) === 'granted';
}

/** One pass of the desktop reminders; each invoice at most once a day. */
export async function checkDueInvoices(): Promise<void> {
  try {
    if (!(await permitted())) return;
    const items = await getInvoiceNotifications(LOOK_AHEAD_DAYS);
    if (items.length === 0) return;
    const plan = planAnnouncements(items, readTimeMap(COOLDOWN_KEY), Date.now());
    for (const item of plan.announce) {
      const text = desktopText(item, formatCurrency(item.amount));
      showDesktopNotification(text.title, text.body, item.is_overdue);
    }
    if (plan.announce.length > 0) writeTimeMap(COOLDOWN_KEY, plan.cooldown);
  } catch (e) {
    console.error('Failed to check invoice notifications:', e);
  }
}

/** Checks now and then every hour; gives back the function that stops it. */
export function startInvoiceReminders(): () => void {
  void checkDueInvoices();
  const timer = window.setInterval(() => void checkDueInvoices(), CHECK_INTERVAL_MS);
  return () => window.clearInterval(timer);
}
