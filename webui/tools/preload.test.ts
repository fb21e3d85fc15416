// @vitest-environment node
// The start document fetches the first screen's chunks at once, beside the entry, instead of
// after the entry's first IPC round trip: the newcomer's sign-in screen and what it shares with
// the application always, the application's own chunk and style sheet only where the document
// does not show the newcomer's screen.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { build } from 'vite';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Runs the start document's inline preload script against a document that does or does not show
// the newcomer's screen; returns the links it added.
function addedLinks(script: string, presignShown: boolean): Record<string, string>[] {
  const added: Record<string, string>[] = [];
  const document = {
    documentElement: { hasAttribute: (name: string) => presignShown && name === 'data-presign' },
    createElement: () => {
      const link: Record<string, string> = {};
      return Object.assign(link, { setAttribute: (k: string, v: string) => (link[k] = v) });
    },
    head: { appendChild: (l: Record<string, string>) => added.push(Object.fromEntries(Object.entries(l).filter(([, v]) => typeof v === 'string'))) },
  };
  new Function('document', script)(document);
  return added;
}

describe('start document', () => {
  it("preloads the sign-in screen's chunks for every window and the application's where no sign-in screen shows", async () => {
    const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmoth-preload-'));
    try {
      await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
      const html = fs.readFileSync(path.join(outDir, 'index.html'), 'utf8');
      const attr = (rel: string) => [...html.matchAll(new RegExp(`<link rel="${rel}"[^>]*href="([^"]+)"`, 'g'))].map((m) => m[1] ?? '');
      const entry = /<script[^>]*type="module"[^>]*src="([^"]+)"/.exec(html)?.[1];
      expect(entry).toBeTruthy();
      const entryCode = fs.readFileSync(path.join(outDir, entry ?? ''), 'utf8');
      const exists = (href: string) => fs.existsSync(path.join(outDir, href));

      const signIn = attr('modulepreload').filter((href) => /^\/assets\/SignInStart-[\w-]+\.js$/.test(href));
      expect(signIn).toHaveLength(1);
      expect(entryCode).toContain(path.basename(signIn[0] ?? ''));
      expect(attr('modulepreload').every(exists)).toBe(true);
      expect(attr('modulepreload').some((href) => /\/App-/.test(href))).toBe(false);
      // The entry's sheet is linked once, not preloaded again.
      expect(attr('stylesheet')).toHaveLength(1);

      const scripts = [...html.matchAll(/<script>([^<]*)<\/script>/g)].map((m) => m[1] ?? '');
      const preload = scripts.find((s) => s.includes('modulepreload'));
      expect(preload).toBeTruthy();
      expect(addedLinks(preload ?? '', true)).toEqual([]);
      const links = addedLinks(preload ?? '', false);
      const app = links.filter((l) => l.rel === 'modulepreload' && /^\/assets\/App-[\w-]+\.js$/.test(l.href ?? ''));
      expect(app).toHaveLength(1);
      expect(entryCode).toContain(path.basename(app[0]?.href ?? ''));
      // Only the application chunk's own sheets (it may have none when every style sits in the
      // entry's sheet).
      for (const sheet of links.filter((l) => l.rel === 'preload')) {
        expect(sheet.as).toBe('style');
        expect(sheet.href).toMatch(/^\/assets\/App-[\w-]+\.css$/);
        expect(attr('stylesheet')).not.toContain(sheet.href);
      }
      for (const l of links) expect(exists(l.href ?? '')).toBe(true);
    } finally {
      fs.rmSync(outDir, { recursive: true, force: true });
    }
  }, 120_000);
});
