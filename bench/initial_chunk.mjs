// What a cold start of the web UI loads at once, brotli-compressed (quality 11): the scripts,
// stylesheets and preloads webui/dist/index.html names, and every chunk those scripts import
// statically. Lazily loaded screens are not counted. Target: at most 200 KB.
//   node bench/initial_chunk.mjs [dist]   (reads webui/dist; builds it first if it is missing)
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const webui = path.join(path.dirname(fileURLToPath(import.meta.url)), '../webui');
const dist = path.resolve(process.argv[2] || path.join(webui, 'dist'));
if (!existsSync(path.join(dist, 'index.html'))) execFileSync('npm', ['run', 'build'], { cwd: webui, stdio: 'inherit' });

const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
const wanted = [];
for (const [tag] of html.matchAll(/<(?:script|link)\b[^>]*>/g)) {
  if (/\brel="(?!stylesheet|preload|modulepreload)/.test(tag)) continue;
  const ref = /\b(?:src|href)="([^"]+)"/.exec(tag)?.[1];
  if (ref && !/^[a-z]+:/i.test(ref)) wanted.push(ref.replace(/^\//, ''));
}

// Static imports only: `import"./x.js"` and `from"./x.js"`, not `import("./x.js")`.
const seen = new Set();
while (wanted.length > 0) {
  const file = path.normalize(wanted.pop());
  if (seen.has(file)) continue;
  seen.add(file);
  if (!file.endsWith('.js')) continue;
  const code = readFileSync(path.join(dist, file), 'utf8');
  for (const [, ref] of code.matchAll(/(?:\bimport|\bfrom)\s*["'](\.{1,2}\/[^"']+)["']/g)) {
    wanted.push(path.join(path.dirname(file), ref));
  }
}

let raw = 0;
let brotli = 0;
// The web view keeps a script's text at one byte a character only when all of it is ASCII.
const wide = [];
for (const file of [...seen].sort()) {
  const bytes = readFileSync(path.join(dist, file));
  if (file.endsWith('.js') && bytes.some((b) => b > 0x7f)) wide.push(file);
  const packed = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  raw += bytes.length;
  brotli += packed;
  console.log(`${file}: ${(bytes.length / 1024).toFixed(1)} KB, brotli ${(packed / 1024).toFixed(1)} KB`);
}
console.log(`initial load: ${seen.size} files, ${(raw / 1024).toFixed(1)} KB, brotli ${(brotli / 1024).toFixed(1)} KB (target <= 200 KB)`);
console.log(`scripts with text beyond ASCII: ${wide.length === 0 ? 'none' : wide.join(', ')} (target: none)`);
