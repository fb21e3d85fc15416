import { copyFileSync, existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { appVersion } from './tools/app-version.mjs';
import { cdpEnginePlugin } from './tools/cdp-engine.mjs';
import { frameScriptPlugin } from './tools/frame-scripts.mjs';
import { presignPlugin } from './tools/presign.mjs';
import { PRESIGN_SHOWN } from './src/lib/presign';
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

// The entry awaits one IPC round trip before importing the first screen's chunk; preloading it,
// its shared chunks and its style sheets from the start document fetches the first screen at
// once instead of one chunk after the other. The newcomer's sign-in screen (start/SignInStart)
// and what it shares with the application are preloaded for every window; the application's own
// chunks only where the start document does not show that screen (public/boot.js marks the
// document when it does), which would otherwise parse the router for a screen that has none.
const SIGN_IN_START = /\/src\/app\/start\/SignInStart\.tsx$/;
const APPLICATION = /\/src\/app\/App\.tsx$/;

function preloadFirstScreen(): Plugin {
  return {
    name: 'quellmoth-preload-first-screen',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const chunks = Object.values(ctx.bundle ?? {}).filter((c) => c.type === 'chunk');
        const seen = new Set(ctx.chunk ? [ctx.chunk.fileName, ...ctx.chunk.imports] : []);
        // The chunks of `screen` and every chunk they import that is not preloaded yet, with
        // their style sheets.
        const closure = (screen: RegExp) => {
          const chunk = chunks.find((c) => c.isDynamicEntry && screen.test(c.facadeModuleId ?? ''));
          if (!chunk) throw new Error(`no chunk of ${screen.source} to preload`);
          const scripts: string[] = [];
          const styles: string[] = [];
          const visit = (name: string) => {
            const c = chunks.find((k) => k.fileName === name);
            if (!c || seen.has(name)) return;
            seen.add(name);
            scripts.push(`/${name}`);
            c.viteMetadata?.importedCss.forEach((css) => styles.includes(`/${css}`) || styles.push(`/${css}`));
            c.imports.forEach(visit);
          };
          visit(chunk.fileName);
          return { scripts, styles };
        };
        const shared = closure(SIGN_IN_START);
        const application = closure(APPLICATION);
        const links = [
          ...application.scripts.map((href) => ({ rel: 'modulepreload', href })),
          ...application.styles.map((href) => ({ rel: 'preload', as: 'style', href })),
        ];
        return [
          ...shared.scripts.map((href) => ({ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href }, injectTo: 'head' as const })),
          ...shared.styles.map((href) => ({ tag: 'link', attrs: { rel: 'preload', as: 'style', crossorigin: true, href }, injectTo: 'head' as const })),
          {
            tag: 'script',
            children: `document.documentElement.hasAttribute('${PRESIGN_SHOWN}')||${JSON.stringify(links)}.forEach(function(a){var l=document.createElement('link');l.crossOrigin='';for(var k in a)l.setAttribute(k,a[k]);document.head.appendChild(l)})`,
            injectTo: 'body' as const,
          },
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), shellDocument(), uiFont(), preloadFirstScreen(), presignPlugin(), cdpEnginePlugin(), frameScriptPlugin(), voiceRuntimePlugin(), testToolCatalog()],
  worker: { plugins: () => [workerResolvePlugin()], rolldownOptions: { output: { charset: 'ascii' } } },
  base: '/',
  define: { __APP_VERSION__: JSON.stringify(appVersion()) },
  // The desktop application's development builds load the UI from here.
  server: { port: 3001, strictPort: true },
  // ASCII output: a script whose text is all ASCII is kept by the web view at one byte a character;
  // one typographic quote anywhere in a chunk would store the whole chunk at two.
  build: { outDir: 'dist', emptyOutDir: true, rolldownOptions: { output: { charset: 'ascii' } } },
  // Generous limits: the tests share the machine with native builds and fuzzers.
  test: { include: ['{src,tools}/**/*.test.{ts,tsx}'], environment: 'jsdom', setupFiles: ['src/testing/setup.ts'], testTimeout: 30_000, hookTimeout: 60_000 },
});
