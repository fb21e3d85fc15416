// @vitest-environment node
// The start document fetches the first screen's chunk at once, beside the entry, instead of after
// the entry's first IPC round trip.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { build } from 'vite';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

describe('start document', () => {
  it('preloads the chunk the entry imports and its style sheet', async () => {
    const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmoth-preload-'));
    try {
      await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
      const html = fs.readFileSync(path.join(outDir, 'index.html'), 'utf8');
      const attr = (rel: string) => [...html.matchAll(new RegExp(`<link rel="${rel}"[^>]*href="([^"]+)"`, 'g'))].map((m) => m[1] ?? '');
      const entry = /<script[^>]*type="module"[^>]*src="([^"]+)"/.exec(html)?.[1];
      expect(entry).toBeTruthy();
      const entryCode = fs.readFileSync(path.join(outDir, entry ?? ''), 'utf8');

      const app = attr('modulepreload').filter((href) => /^\/assets\/App-[\w-]+\.js$/.test(href));
      expect(app).toHaveLength(1);
      expect(entryCode).toContain(path.basename(app[0] ?? ''));
      expect(fs.existsSync(path.join(outDir, app[0] ?? ''))).toBe(true);

      const styles = [...html.matchAll(/<link rel="preload" as="style"[^>]*href="([^"]+)"/g)].map((m) => m[1] ?? '');
      // Only the application chunk's own sheets are preloaded (it may have none when every style
      // sits in the entry's sheet); the entry's sheet is linked once, not preloaded again.
      for (const sheet of styles) expect(sheet).toMatch(/^\/assets\/App-[\w-]+\.css$/);
      for (const sheet of styles) expect(attr('stylesheet')).not.toContain(sheet);
      expect(attr('stylesheet')).toHaveLength(1);
    } finally {
      fs.rmSync(outDir, { recursive: true, force: true });
    }
  }, 120_000);
});
