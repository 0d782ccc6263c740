/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// `vite build --mode frame` builds the page with the frame alone (no screen
// of any feature, so none to preload), the start-up benchmark's measure for
// the real page: the list of features is empty, and the rest of the frame,
// app/screens.ts with it, is the real one.
function frameAlone(): Plugin {
  return {
    name: 'ledgrin-frame-alone',
    enforce: 'pre',
    load(id) {
      if (id.endsWith('/src/app/screenFeatures.ts')) return 'export const screenFeatures = [];\n';
    },
  };
}

export default defineConfig(({ mode }) => ({
  plugins: [react(), tailwindcss(), ...(mode === 'frame' ? [frameAlone()] : [])],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // The page is served under a policy that admits only our own scripts, so
    // Vite's inline preload helper must not be emitted.
    modulePreload: { polyfill: false },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
}));
