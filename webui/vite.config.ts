import { copyFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';

// "_shell.html" is the same start document under a second name.
function shellDocument(): Plugin {
  let outDir = 'dist';
  return {
    name: 'quellmoth-shell-document',
    apply: 'build',
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      copyFileSync(join(outDir, 'index.html'), join(outDir, '_shell.html'));
    },
  };
}

export default defineConfig({
  plugins: [react(), shellDocument()],
  base: '/',
  build: { outDir: 'dist', emptyOutDir: true },
  test: { include: ['test/**/*.test.{ts,tsx}'], environment: 'jsdom' },
});
