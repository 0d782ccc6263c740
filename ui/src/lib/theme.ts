import { createContext, useContext } from 'react';
import { readText, writeText } from './storage';

export type Theme = 'light' | 'dark';

const THEME_KEY = 'theme';

/** The stored choice; only "dark" is dark, everything else is light. */
export function storedTheme(): Theme {
  return readText(THEME_KEY) === 'dark' ? 'dark' : 'light';
}

/** Shows a theme and keeps it for the next start. */
export function storeTheme(theme: Theme): void {
  applyTheme(theme);
  writeText(THEME_KEY, theme);
}

export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.classList.remove('light', 'dark');
  root.classList.add(theme);
}

export function nextTheme(theme: string): Theme {
  return theme === 'light' ? 'dark' : 'light';
}

export interface ThemeContextValue {
  theme: Theme;
  toggleTheme: () => void;
}

export const ThemeContext = createContext<ThemeContextValue | null>(null);

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('useTheme must be used within ThemeProvider');
  return value;
}
