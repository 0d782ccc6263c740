import { Moon, Sun } from 'lucide-react';
import { useTheme } from '../lib/theme';
import { NotificationBell } from '../features/notifications/NotificationBell';

export function AppHeader({
  onOpenInvoiceById,
  invoicesStored,
}: {
  onOpenInvoiceById: (id: string) => void;
  invoicesStored: number;
}) {
  const { theme, toggleTheme } = useTheme();
  return (
    <header className="flex h-16 shrink-0 items-center justify-end gap-2 border-b border-border bg-surface px-6">
      <NotificationBell onOpenInvoiceById={onOpenInvoiceById} invoicesStored={invoicesStored} />
      <button
        type="button"
        data-testid="theme-toggle"
        aria-label="Toggle theme"
        title="Toggle theme"
        onClick={toggleTheme}
        className="rounded-lg p-2 text-text-secondary hover:bg-bg hover:text-text-primary"
      >
        {theme === 'light' ? <Moon size={20} /> : <Sun size={20} />}
      </button>
    </header>
  );
}
