// A page of the web UI's bench entries (webui/e2e/bench/<name>.html) built for production with
// Vite, served on a loopback port and opened in headless Chromium, for the benches that measure
// a screen in the browser. `dir` is the build; `close()` ends the browser and the server and
// removes the build.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webui = path.join(here, '../webui');
const { build } = await import(path.join(webui, 'node_modules/vite/dist/node/index.js'));
const { chromium } = await import(path.join(webui, 'node_modules/playwright-core/index.mjs'));
const { default: react } = await import(path.join(webui, 'node_modules/@vitejs/plugin-react/dist/index.js'));
// The project's own virtual modules (the CDP engine, the snippet frame's scripts, the voice
// runtime) and the version, which the screens import; the start document's plugins of
// vite.config.ts do not apply to a bench page.
const { appVersion } = await import(path.join(webui, 'tools/app-version.mjs'));
const { cdpEnginePlugin } = await import(path.join(webui, 'tools/cdp-engine.mjs'));
const { frameScriptPlugin } = await import(path.join(webui, 'tools/frame-scripts.mjs'));
const { voiceRuntimePlugin } = await import(path.join(webui, 'tools/voice-runtime.mjs'));
const { workerResolvePlugin } = await import(path.join(webui, 'tools/worker-resolve.mjs'));

const TYPES = { '.js': 'text/javascript', '.css': 'text/css' };

export async function benchPage(name) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), `quellmoth-${name}-bench-`));
  // Whatever fails on the way, the build goes with it.
  let server = null;
  let browser = null;
  const close = async () => {
    await browser?.close().catch(() => undefined);
    server?.close();
    fs.rmSync(out, { recursive: true, force: true });
  };
  try {
    await build({
      root: webui,
      configFile: false,
      logLevel: 'warn',
      plugins: [react(), cdpEnginePlugin(), frameScriptPlugin(), voiceRuntimePlugin()],
      worker: { plugins: () => [workerResolvePlugin()] },
      define: { 'process.env.NODE_ENV': '"production"', __APP_VERSION__: JSON.stringify(appVersion()) },
      build: { outDir: out, emptyOutDir: true, chunkSizeWarningLimit: 100_000, rollupOptions: { input: path.join(webui, `e2e/bench/${name}.html`) } },
    });
    server = serve(out);
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    browser = await chromium.launch({ executablePath: process.env.QUELLMOTH_CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  } catch (e) {
    await close();
    throw e;
  }
  return { browser, url: `http://127.0.0.1:${server.address().port}/e2e/bench/${name}.html`, dir: out, close };
}

function serve(out) {
  return http.createServer((req, res) => {
    const file = path.join(out, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    if (!file.startsWith(out) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) return res.writeHead(404).end();
    res.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'text/html' });
    fs.createReadStream(file).pipe(res);
  });
}
