// End-to-end harness: the built web UI served from loopback, the stand-in backend, and Debian's
// Chromium driven by playwright-core. Desktop cases get a fake native IPC global that answers
// like the desktop application and records what it was asked.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { testToolCatalog } from '../tools/test-tool-catalog.mjs';
import { startBackend } from '../../tests/backend/server.js';
import { until as standInUntil } from '../../tests/backend/test/harness.js';
import { scaled } from '../../tests/e2e/slowdown.js';

// Every wait of these tests is multiplied by how much slower than a quiet machine this one runs.
export { scaled };

const here = path.dirname(fileURLToPath(import.meta.url));
const CHROMIUM = process.env.QUELLMOTH_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2' };

function serveStatic(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) file = path.join(root, 'index.html');
    res.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// `chromiumArgs` adds switches to the browser's (a fake microphone, for example).
export async function startHarness({ chromiumArgs = [] } = {}) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quellmoth-webui-e2e-'));
  const outDir = path.join(tmp, 'dist');
  let backend = await startBackend({ lifetime: 300 });
  const api = `http://127.0.0.1:${backend.port}`;
  // The browser build knows its backend from build time; the desktop cases get it from the
  // environment through get_env_var, which wins over this.
  process.env.VITE_QUELLMOTH_API_URL = api;
  // The paid speech providers' sockets are the stand-in's too: no test build reaches a vendor.
  process.env.VITE_QUELLMOTH_SONIOX_URL = `${api.replace(/^http/, 'ws')}/__stt/soniox/transcribe-websocket`;
  process.env.VITE_QUELLMOTH_DEEPGRAM_URL = `${api.replace(/^http/, 'ws')}/__stt/deepgram/v2/listen`;
  // The tests' fake tools join the catalogue of this build (never of the shipped one).
  await build({ root: path.join(here, '..'), logLevel: 'warn', plugins: [testToolCatalog({ always: true })], build: { outDir, emptyOutDir: true } });
  const web = await serveStatic(outDir);
  const origin = `http://127.0.0.1:${web.address().port}`;
  // Playwright starts the browser with a fresh temporary profile (--user-data-dir) of its own;
  // every page gets a context of its own, so no storage or cookie leaks between cases.
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...CHROMIUM_ARGS, ...chromiumArgs] });
  // Playwright's own waits (an action, a navigation) without a time of their own scale too.
  const newContext = async (options = {}) => {
    const context = await browser.newContext(options);
    context.setDefaultTimeout(scaled(30_000));
    context.setDefaultNavigationTimeout(scaled(30_000));
    return context;
  };
  const control = async (name, body = {}) => {
    const res = await fetch(`${api}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
    const out = await res.json();
    if (!res.ok) throw new Error(`${name}: ${out.error}`);
    return out;
  };
  return {
    api,
    origin,
    control,
    // A page of the desktop application started with `argv` (after the program path), at `path`;
    // `prepare(page)` runs before the page loads (more init scripts, exposed functions).
    // `backendUrl` is the API address the application is given (the stand-in's by default).
    async desktopPage(argv = [], { path = '/', prepare = null, contextOptions = {}, backendUrl = api } = {}) {
      const context = await newContext(contextOptions);
      const page = await context.newPage();
      await page.addInitScript(fakeNativeIpc, { argv: ['/usr/bin/quellmoth', ...argv], api: backendUrl });
      if (prepare) await prepare(page);
      await page.goto(`${origin}${path}`);
      return page;
    },
    // A context of a plain browser (no native global).
    browserContext: () => newContext(),
    // The service goes away under the pages (every connection cut, nothing listening)...
    async stopBackend() {
      await backend.close();
    },
    // ... and comes back on the same address, with what it knew (`keepState`) or knowing nothing.
    async startBackendAgain({ keepState }) {
      backend = await startBackend({ lifetime: 300, port: backend.port, rpcPort: backend.rpcPort, ...(keepState ? { state: backend.state } : {}) });
    },
    async close() {
      await browser.close().catch(() => undefined);
      await backend.close();
      await new Promise((r) => web.close(r));
      fs.rmSync(tmp, { recursive: true, force: true });
    },
  };
}

// Runs inside the page before its scripts, as the native layer's injected global would.
function fakeNativeIpc({ argv, api }) {
  const handlers = new Map();
  let nextId = 1;
  const calls = [];
  const opened = [];
  let generation = 0;
  const answers = {
    get_cli_args: () => argv,
    get_current_working_directory: () => '/home/tester',
    get_env_var: (a) => (a.name === 'QUELLMOTH_API_URL' ? api : null),
    open_external_url: (a) => {
      opened.push(a.url);
      return null;
    },
    bridge_exec: () => ({ code: 1, stdout: '', stderr: 'not logged in' }),
    bridge_spawn: () => ++generation,
    bridge_kill: () => null,
    'plugin:window|set_title': () => null,
    'plugin:app|version': () => '0.9.63',
    ...fakePanes(),
  };
  // Native browser panes without pages: each loads instantly, reports its load and a title
  // "Page of {host}", and remembers where it was placed.
  function fakePanes() {
    const panes = new Map();
    const emitPane = (payload) => setTimeout(() => window.__fakeNative.emit('native-browser', payload), 0);
    const load = (id, url, nav) => {
      const pane = panes.get(id);
      if (!pane) return;
      pane.url = url;
      emitPane({ id, kind: 'load', url, done: false, nav });
      if (/^https?:/.test(url)) emitPane({ id, kind: 'title', title: `Page of ${new URL(url).host}`, url });
      emitPane({ id, kind: 'load', url, done: true, nav });
    };
    window.__fakePanes = panes;
    return {
      browser_create: ({ id, url, bounds, visible }) => {
        if (panes.has(id)) return null;
        panes.set(id, { url: 'about:blank', bounds, visible, nav: 0 });
        if (url !== 'about:blank') load(id, url, 0);
        return null;
      },
      browser_place: ({ id, bounds, visible }) => {
        const pane = panes.get(id);
        if (!pane) throw `no native browser ${id}`;
        Object.assign(pane, { bounds, visible });
        return null;
      },
      browser_navigate: ({ id, url, nav }) => {
        const pane = panes.get(id);
        if (!pane) throw `no native browser ${id}`;
        pane.nav = nav;
        load(id, url, nav);
        return null;
      },
      browser_history: () => null,
      browser_reload: ({ id }) => {
        const pane = panes.get(id);
        if (pane) load(id, pane.url, pane.nav);
        return null;
      },
      browser_destroy: ({ id }) => {
        panes.delete(id);
        return null;
      },
      browser_eval: () => {
        throw 'the fake native side runs no pages';
      },
    };
  }
  window.__QUELLMOTH_IPC__ = {
    async invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const fn = answers[cmd];
      if (!fn) throw `command ${cmd} not found`;
      return fn(args);
    },
    async listen(event, handler) {
      const id = nextId++;
      handlers.set(id, { event, handler });
      return id;
    },
    async unlisten(_event, id) {
      handlers.delete(id);
    },
    os: { platform: 'linux', family: 'unix', arch: 'x86_64', version: '6.1.0', type: 'Linux', eol: '\n', exeExtension: '', hostname: 'e2e', locale: 'en-US' },
    app: { name: 'quellmoth', version: '0.9.63', identifier: 'com.quellmoth.desktop' },
    window: { label: 'main' },
  };
  window.__fakeNative = {
    calls,
    opened,
    emit(event, payload) {
      for (const h of handlers.values()) if (h.event === event) h.handler({ event, payload });
    },
    generation: () => generation,
  };
}

// A condition of the page or the stand-in, asked again until it holds; its value is returned. The
// wait is bounded (scaled with the machine) and a failure names `what`.
export const until = (fn, what = 'the condition') => standInUntil(fn, what, scaled(30_000));

// Screenshots of the page at both sizes the screens are checked at, into QUELLMOTH_SCREENSHOTS
// when it is set; the page goes back to the wide size afterwards.
export async function shoot(page, name) {
  const shots = process.env.QUELLMOTH_SCREENSHOTS;
  if (!shots) return;
  for (const [width, height] of [[1280, 800], [800, 600]]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: path.join(shots, `${name}-${width}x${height}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}
