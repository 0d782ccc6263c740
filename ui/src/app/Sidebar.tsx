import {
  Building2,
  ChartColumn,
  ClipboardList,
  FileText,
  LayoutDashboard,
  Percent,
  Receipt,
  Settings,
  type LucideIcon,
} from 'lucide-react';
import { APP_VERSION, PRODUCT_NAME } from '../lib/appInfo';
import type { PageId } from './frame';

export const SIDEBAR_ITEMS: readonly { id: PageId; label: string; icon: LucideIcon }[] = [
  { id: 'dashboard', label: 'Dashboard', icon: LayoutDashboard },
  { id: 'businesses', label: 'Relatiebedrijven', icon: Building2 },
  { id: 'offertes', label: 'Offertes', icon: ClipboardList },
  { id: 'invoices', label: 'Facturen', icon: FileText },
  { id: 'expenses', label: 'Uitgaven', icon: Receipt },
  { id: 'vat', label: 'BTW', icon: Percent },
  { id: 'reports', label: 'Rapportages', icon: ChartColumn },
  { id: 'settings', label: 'Instellingen', icon: Settings },
];

export function Sidebar({ current, onSelect }: { current: PageId; onSelect: (page: PageId) => void }) {
  return (
    <nav
      className="flex h-screen w-14 shrink-0 flex-col border-r border-border bg-surface transition-[width] duration-200 xl:w-64"
    >
      <div className="flex h-16 items-center gap-3 px-3 xl:px-5">
        <img src="/logo.png" alt="" className="h-8 w-8 shrink-0" />
        <span className="hidden text-lg font-bold text-accent-primary xl:inline">{PRODUCT_NAME}</span>
      </div>
      <ul className="flex-1 space-y-1 px-2 py-2 xl:px-3">
        {SIDEBAR_ITEMS.map(({ id, label, icon: Icon }) => {
          const active = id === current;
          return (
            <li key={id}>
              <button
                type="button"
                data-testid={`nav-${id}`}
                title={label}
                aria-label={label}
                aria-current={active ? 'page' : undefined}
                onClick={() => onSelect(id)}
                className={`flex w-full items-center justify-center gap-3 rounded-lg px-2 py-2.5 text-sm font-medium xl:justify-start xl:px-3 ${
                  active
                    ? 'bg-gradient-to-r from-accent-primary/15 to-accent-secondary/5 text-accent-primary'
                    : 'text-text-secondary hover:bg-accent-primary/5 hover:text-text-primary'
                }`}
              >
                <Icon size={20} className="shrink-0" />
                <span className="hidden xl:inline">{label}</span>
              </button>
            </li>
          );
        })}
      </ul>
      <p className="px-3 py-4 text-center text-xs text-text-muted xl:text-left">
        <span className="hidden xl:inline">Version </span>
        {APP_VERSION}
      </p>
    </nav>
  );
}
