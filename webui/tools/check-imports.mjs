// The import rule of webui/src: dependencies run one way, app -> features -> components, lib,
// config (and components -> lib, config; lib -> config). A feature is reached from outside only
// through its index.ts. src/testing and code outside src are for tests alone.
//
//   node tools/check-imports.mjs [srcDir]    prints each violation; exit status 1 if any
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseSync } from 'oxc-parser';

const MAY_IMPORT = {
  app: ['app', 'features', 'components', 'lib', 'config'],
  features: ['features', 'components', 'lib', 'config'],
  components: ['components', 'lib', 'config'],
  lib: ['lib', 'config'],
  config: ['config'],
};
const SOURCE = /\.(tsx?|mjs|js)$/;
const TEST = /\.(test|agent-test)\.(tsx?|mjs|js)$/;
const RESOLVE_TRIES = ['', '.ts', '.tsx', '.js', '.mjs', '/index.ts', '/index.tsx'];

// The in-page CDP engine runs inside other sites' pages: nothing of the web UI may reach it.
const ENGINE = 'features/browser/engine';
const inside = (srcDir, dir, file) => !path.relative(path.join(srcDir, dir), file).startsWith('..');

// Where a file sits: its layer, and for a feature its name and whether it is the index.
export function place(srcDir, file) {
  const rel = path.relative(srcDir, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return { layer: 'outside' };
  const parts = rel.split(path.sep);
  if (parts.length === 1) return { layer: 'root' };
  const layer = parts[0];
  if (layer !== 'features') return { layer };
  return { layer, feature: parts[1], isIndex: parts.length === 3 && /^index\.tsx?$/.test(parts[2]) };
}

// The reason `from` may not import `to` (both resolved file paths), or null when it may.
export function violation(srcDir, from, to) {
  const a = place(srcDir, from);
  const b = place(srcDir, to);
  const forTests = TEST.test(from) || a.layer === 'testing';
  if (!forTests && inside(srcDir, ENGINE, from) && !inside(srcDir, ENGINE, to)) {
    return `${ENGINE}/ is built into a script for browsed pages and imports only its own files`;
  }
  if (b.layer === 'outside' || b.layer === 'testing') return forTests ? null : `${b.layer === 'testing' ? 'src/testing' : 'code outside src'} is for tests only`;
  if (a.layer === 'testing' || b.layer === 'root') return null;
  const allowed = MAY_IMPORT[a.layer];
  if (!allowed) return `${a.layer}/ is not a layer of src (app, features, components, lib, config, testing)`;
  if (!allowed.includes(b.layer)) return `${a.layer}/ may not import ${b.layer}/ (imports run app -> features -> components, lib, config)`;
  if (b.layer === 'features' && a.feature !== b.feature && !b.isIndex) {
    return `features/${b.feature} is reached only through features/${b.feature}/index.ts`;
  }
  return null;
}

export function importSpecifiers(file, code) {
  const { module } = parseSync(file, code);
  const out = module.staticImports.map((i) => i.moduleRequest.value);
  for (const e of module.staticExports) for (const entry of e.entries) if (entry.moduleRequest) out.push(entry.moduleRequest.value);
  for (const d of module.dynamicImports) {
    const m = /^\s*(['"`])([^'"`]+)\1\s*$/.exec(code.slice(d.moduleRequest.start, d.moduleRequest.end));
    if (m) out.push(m[2]);
  }
  return out;
}

function resolve(from, spec) {
  const base = path.resolve(path.dirname(from), spec);
  for (const t of RESOLVE_TRIES) {
    const p = base + t;
    if (fs.existsSync(p) && fs.statSync(p).isFile()) return p;
  }
  return base;
}

function* sourceFiles(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) yield* sourceFiles(p);
    else if (SOURCE.test(e.name) && !e.name.endsWith('.d.ts')) yield p;
  }
}

// Every violation under srcDir as "file: 'specifier': reason", paths relative to srcDir.
export function checkTree(srcDir) {
  const found = [];
  for (const file of sourceFiles(srcDir)) {
    for (const spec of importSpecifiers(file, fs.readFileSync(file, 'utf8'))) {
      if (!spec.startsWith('.')) continue;
      const why = violation(srcDir, file, resolve(file, spec));
      if (why) found.push(`${path.relative(srcDir, file)}: '${spec}': ${why}`);
    }
  }
  return found;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const srcDir = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src'));
  const found = checkTree(srcDir);
  for (const line of found) console.error(line);
  if (found.length) {
    console.error(`${found.length} import(s) break the layer rule; see webui/README.md, "Layout"`);
    process.exit(1);
  }
}
