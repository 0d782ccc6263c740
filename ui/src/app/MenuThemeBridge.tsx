import { useEffect, useRef } from 'react';
import { useTheme } from '../lib/theme';

export const TOGGLE_THEME_EVENT = 'toggle-theme-from-menu';

/** Turns the menu's theme item into a toggle; a repeat within 100 ms is the same press. */
export function MenuThemeBridge() {
  const { toggleTheme } = useTheme();
  const lastToggle = useRef(-Infinity);

  useEffect(() => {
    const onToggle = () => {
      const now = performance.now();
      if (now - lastToggle.current < 100) return;
      lastToggle.current = now;
      toggleTheme();
    };
    window.addEventListener(TOGGLE_THEME_EVENT, onToggle);
    return () => window.removeEventListener(TOGGLE_THEME_EVENT, onToggle);
  }, [toggleTheme]);

  return null;
}
