import { copyFileSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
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

// The variable UI font at the fixed address the start document preloads.
function uiFont(): Plugin {
  const require = createRequire(import.meta.url);
  const file = require.resolve('@fontsource-variable/geist/files/geist-latin-wght-normal.woff2');
  return {
    name: 'quellmoth-ui-font',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'fonts/GeistVF.woff2', source: readFileSync(file) });
    },
    configureServer(server) {
      server.middlewares.use('/fonts/GeistVF.woff2', (_req, res) => {
        res.setHeader('content-type', 'font/woff2');
        res.end(readFileSync(file));
      });
    },
  };
}

export default defineConfig({
  plugins: [react(), shellDocument(), uiFont()],
  base: '/',
  // The desktop application's development builds load the UI from here.
  server: { port: 3001, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true },
  // Generous limits: the tests share the machine with native builds and fuzzers.
  test: { include: ['{src,tools}/**/*.test.{ts,tsx}'], environment: 'jsdom', testTimeout: 30_000, hookTimeout: 60_000 },
});
