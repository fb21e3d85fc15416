// The in-page CDP engine is a bundle of its own: src/features/browser/engine/main.ts built as
// one script with nothing of the web UI in it, wrapped as the installer function whose text the
// panes client sends into browsed pages. The web UI reads that text as the module
// "virtual:quellmoth-cdp-engine"; the browser tests build it the same way.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildPageScript } from './page-script.mjs';

export const ENGINE_MODULE = 'virtual:quellmoth-cdp-engine';
const here = path.dirname(fileURLToPath(import.meta.url));
export const ENGINE_DIR = path.resolve(here, '../src/features/browser/engine');

// The installer's source text, "function(){...}".
export async function buildCdpEngine({ minify = true } = {}) {
  const code = await buildPageScript(path.join(ENGINE_DIR, 'main.ts'), { name: '__quellmothCdpEngine', minify });
  return `function(){${code}\n}`;
}

export function cdpEnginePlugin() {
  const resolved = `\0${ENGINE_MODULE}`;
  return {
    name: 'quellmoth-cdp-engine',
    resolveId: (id) => (id === ENGINE_MODULE ? resolved : null),
    async load(id) {
      if (id !== resolved) return null;
      const source = await buildCdpEngine();
      return `export default ${JSON.stringify(source)};`;
    },
  };
}

//   node tools/cdp-engine.mjs OUT    writes the installer's text to OUT (the native pane tests)
if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node tools/cdp-engine.mjs OUT');
    process.exit(2);
  }
  writeFileSync(out, await buildCdpEngine());
}
