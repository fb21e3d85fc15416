// Prints the desktop's sign-in screen as markup (src/app/start/presignMarkup.tsx), rendered in a
// fresh jsdom page of the desktop shell. Its own process: the page's globals stay out of the build.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM } from 'jsdom';
import { runnerImport } from 'vite';

// The markup alone goes to the standard output; what the modules log goes beside it.
for (const level of ['log', 'info', 'debug', 'warn']) console[level] = console.error;

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');

const dom = new JSDOM('<!doctype html><html><head></head><body><div id="root"></div></body></html>', { url: 'http://localhost/', pretendToBeVisual: true });
for (const key of Object.getOwnPropertyNames(dom.window)) {
  if (key in globalThis) continue;
  Object.defineProperty(globalThis, key, { configurable: true, get: () => dom.window[key] });
}
for (const key of ['window', 'self', 'document', 'navigator', 'location', 'Event', 'EventTarget', 'CustomEvent']) {
  Object.defineProperty(globalThis, key, { configurable: true, writable: true, value: dom.window[key] });
}
const { module: page } = await runnerImport(path.join(here, 'presign-page.mjs'), {
  root,
  configFile: false,
  logLevel: 'error',
  define: { __APP_VERSION__: JSON.stringify('0.0.0') },
});
// The desktop shell's page global: a window that is not maximized, as the screen first draws.
page.installFakeNative({ 'plugin:window|is_maximized': () => false });
process.stdout.write(await page.renderPresignMarkup());
process.exit(0);
