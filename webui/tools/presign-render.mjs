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
// The desktop shell's page global, as the window's own script defines it; no call is answered.
const pending = () => new Promise(() => {});
dom.window.__QUELLMOTH_IPC__ = Object.freeze({
  invoke: pending,
  listen: pending,
  unlisten: pending,
  os: Object.freeze({ platform: 'linux' }),
  app: Object.freeze({}),
  window: Object.freeze({ label: 'main' }),
});

const { module } = await runnerImport(path.join(root, 'src/app/start/presignMarkup.tsx'), {
  root,
  configFile: false,
  logLevel: 'error',
  define: { __APP_VERSION__: JSON.stringify('0.0.0') },
});
process.stdout.write(await module.renderPresignMarkup());
process.exit(0);
