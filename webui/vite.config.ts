import { copyFileSync, existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { appVersion } from './tools/app-version.mjs';
import { cdpEnginePlugin } from './tools/cdp-engine.mjs';
import { frameScriptPlugin } from './tools/frame-scripts.mjs';
import { presignPlugin } from './tools/presign.mjs';
import { voiceRuntimePlugin } from './tools/voice-runtime.mjs';
import { testToolCatalog } from './tools/test-tool-catalog.mjs';
import { workerResolvePlugin } from './tools/worker-resolve.mjs';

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
      // A failed build wrote none: its own error is the one to see.
      if (existsSync(join(outDir, 'index.html'))) copyFileSync(join(outDir, 'index.html'), join(outDir, '_shell.html'));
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

// The entry awaits one IPC round trip before importing the first screen's chunk (the newcomer's
// sign-in screen or the application); preloading those chunks, their shared chunks and their
// style sheets from the start document fetches the first screen at once instead of one chunk
// after the other.
const FIRST_SCREENS = [/\/src\/app\/start\/SignInStart\.tsx$/, /\/src\/app\/App\.tsx$/];

function preloadFirstScreens(): Plugin {
  return {
    name: 'quellmoth-preload-first-screens',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const chunks = Object.values(ctx.bundle ?? {}).filter((c) => c.type === 'chunk');
        const entry = new Set(ctx.chunk ? [ctx.chunk.fileName, ...ctx.chunk.imports] : []);
        const scripts: string[] = [];
        const styles = new Set<string>();
        const visit = (name: string) => {
          const c = chunks.find((k) => k.fileName === name);
          if (!c || scripts.includes(name)) return;
          if (entry.has(name)) return;
          scripts.push(name);
          c.viteMetadata?.importedCss.forEach((css) => styles.add(css));
          c.imports.forEach(visit);
        };
        for (const screen of FIRST_SCREENS) {
          const chunk = chunks.find((c) => c.isDynamicEntry && screen.test(c.facadeModuleId ?? ''));
          if (!chunk) throw new Error(`no chunk of ${screen.source} to preload`);
          visit(chunk.fileName);
        }
        return [
          ...scripts.map((f) => ({ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${f}` }, injectTo: 'head' as const })),
          ...[...styles].map((f) => ({ tag: 'link', attrs: { rel: 'preload', as: 'style', crossorigin: true, href: `/${f}` }, injectTo: 'head' as const })),
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), shellDocument(), uiFont(), preloadFirstScreens(), presignPlugin(), cdpEnginePlugin(), frameScriptPlugin(), voiceRuntimePlugin(), testToolCatalog()],
  worker: { plugins: () => [workerResolvePlugin()] },
  base: '/',
  define: { __APP_VERSION__: JSON.stringify(appVersion()) },
  // The desktop application's development builds load the UI from here.
  server: { port: 3001, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true },
  // Generous limits: the tests share the machine with native builds and fuzzers.
  test: { include: ['{src,tools}/**/*.test.{ts,tsx}'], environment: 'jsdom', setupFiles: ['src/testing/setup.ts'], testTimeout: 30_000, hookTimeout: 60_000 },
});
