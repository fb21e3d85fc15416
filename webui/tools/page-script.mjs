// Scripts that run inside pages the web UI does not own (a browsed site, a snippet's frame) are
// files of their own, each built as one script with nothing of the web UI in it and embedded
// into the UI's bundle as text at build time.
import path from 'node:path';
import { build } from 'vite';

// The bundled code of `entry` as an IIFE assigning its exports to the global `name`.
export async function buildPageScript(entry, { name, minify = true } = {}) {
  const out = await build({
    configFile: false,
    logLevel: 'warn',
    root: path.dirname(entry),
    build: {
      write: false,
      minify,
      // Pages of any age: no syntax newer than the panes' WebKitGTK parses.
      target: 'es2020',
      lib: { entry, formats: ['iife'], name },
    },
  });
  const outputs = (Array.isArray(out) ? out : [out]).flatMap((o) => o.output);
  const chunks = outputs.filter((o) => o.type === 'chunk');
  if (chunks.length !== 1) throw new Error(`${path.basename(entry)} must build as one script, got ${chunks.length}`);
  return chunks[0].code;
}

// A plugin that serves the module PREFIX + NAME as the text of the script `load(NAME)` builds.
export function pageScriptPlugin(prefix, load) {
  const resolved = `\0${prefix}`;
  return {
    name: `quellmoth-page-script:${prefix}`,
    resolveId: (id) => (id.startsWith(prefix) ? `\0${id}` : null),
    async load(id) {
      if (!id.startsWith(resolved)) return null;
      return `export default ${JSON.stringify(await load(id.slice(resolved.length)))};`;
    },
  };
}
