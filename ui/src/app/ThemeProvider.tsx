import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { nextTheme, storedTheme, storeTheme, ThemeContext, type Theme } from '../lib/theme';

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setTheme] = useState<Theme>(storedTheme);

  useEffect(() => {
    storeTheme(theme);
  }, [theme]);

  const toggleTheme = useCallback(() => setTheme((t) => nextTheme(t)), []);
  const value = useMemo(() => ({ theme, toggleTheme }), [theme, toggleTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
