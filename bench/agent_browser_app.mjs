// The agent's browser in the real application: CDP requests sent by the stand-in over the
// resource socket, answered by the web UI through a todo's native WebKitGTK pane. Figures, each
// the median of N requests: Runtime.evaluate of "1+1" (target under 10 ms) and a 1280 x 720
// Page.captureScreenshot (target under 150 ms; a smaller viewport, named in the output, when the
// panel has no room for 1280 x 720), beside Target.getBrowserContexts, which the web
// UI answers without the pane (the socket and the web UI alone), measured in the same run.
//   QUELLMOTH_TEST_SCREEN=1920x1080x24 tests/e2e/with-display node bench/agent_browser_app.mjs [build dir] [N]
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../tests/backend/server.js'));
const { resourceRequest } = await import(path.join(here, '../tests/backend/channels/web-resource.js'));
const { xdotool } = await import(path.join(here, '../tests/e2e/webui/desktop_window.mjs'));
const { openFirstTodo, startSignedInApp, until } = await import(path.join(here, '../tests/e2e/webui/signed_in_app.mjs'));

const exe = path.resolve(process.argv[2] || path.join(here, '../build'), 'bin/quellmoth');
const n = Number(process.argv[3] || 200);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const backend = await startBackend({ lifetime: 900 });
const api = `http://127.0.0.1:${backend.port}`;
let app;
try {
  app = await startSignedInApp(exe, api);
  // Room for a 1280 x 720 pane beside the sidebar and below the toolbar.
  xdotool('windowmove', app.win, '0', '0');
  xdotool('windowsize', '--sync', app.win, '1800', '1000');
  await openFirstTodo(app.win);
  await app.control('resource.wait', { ms: 30_000 });
  const cdp = async (method, params) => {
    const answer = await resourceRequest(backend.state, { method, params });
    if (!answer.success) throw new Error(`${method}: ${answer.error}`);
    return answer.result;
  };
  const evaluate = async (expression) => (await cdp('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  const pages = `http://127.0.0.1:${backend.pagesPort}`;
  await until(async () => (await resourceRequest(backend.state, { method: 'Runtime.evaluate', params: { expression: 'document.readyState', returnByValue: true } })).result?.result?.value === 'complete', 30_000, 'the first page');
  await cdp('Page.navigate', { url: `${pages}/plain` });
  await until(async () => (await resourceRequest(backend.state, { method: 'Runtime.evaluate', params: { expression: 'location.pathname+document.readyState', returnByValue: true } })).result?.result?.value === '/plaincomplete', 30_000, 'the fixture page');
  // The pane can be at most the size of its panel: a larger override is refused with the room
  // there is, so the capture is 1280 x 720 where the panel holds it and the panel's size else.
  const [roomW, roomH] = await evaluate('[innerWidth, innerHeight]');
  const [vw, vh] = [Math.min(1280, roomW), Math.min(720, roomH)];
  const refused = await resourceRequest(backend.state, { method: 'Emulation.setDeviceMetricsOverride', params: { width: roomW + 100, height: vh, deviceScaleFactor: 1, mobile: false } });
  if (refused.success || !/does not fit the browser panel/.test(refused.error)) throw new Error(`an override wider than the panel: ${JSON.stringify(refused)}`);
  await cdp('Emulation.setDeviceMetricsOverride', { width: vw, height: vh, deviceScaleFactor: 1, mobile: false });
  await until(async () => (await evaluate('innerWidth+"x"+innerHeight')) === `${vw}x${vh}`, 10_000, `a ${vw} x ${vh} viewport`);

  const timed = async (method, params, check) => {
    for (let i = 0; i < 10; i++) await cdp(method, params);
    const times = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      const result = await cdp(method, params);
      times.push(performance.now() - t0);
      if (i === 0) check?.(result);
    }
    return median(times);
  };
  const reference = await timed('Target.getBrowserContexts', {});
  const evalMs = await timed('Runtime.evaluate', { expression: '1+1', returnByValue: true }, (r) => {
    if (r.result.value !== 2) throw new Error(`1+1 gave ${JSON.stringify(r)}`);
  });
  const shotMs = await timed('Page.captureScreenshot', { format: 'png' }, (r) => {
    const png = Buffer.from(r.data, 'base64');
    const size = `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
    if (size !== `${vw}x${vh}`) throw new Error(`the screenshot is ${size}, not ${vw}x${vh}`);
  });
  const f = (ms) => `${ms.toFixed(2)} ms`;
  console.log(`CDP through the web UI and the native pane, median of ${n} each:`);
  console.log(`  Target.getBrowserContexts (no pane, reference) ${f(reference)}`);
  console.log(`  Runtime.evaluate "1+1"                         ${f(evalMs)} (${(evalMs / reference).toFixed(2)}x the reference; target under 10 ms)`);
  const shot = `${vw}x${vh}`.padEnd(9);
  console.log(`  Page.captureScreenshot ${shot} PNG           ${f(shotMs)} (${(shotMs / reference).toFixed(2)}x the reference; target under 150 ms${vw * vh < 1280 * 720 ? `; the panel holds only ${roomW} x ${roomH}` : ''})`);
} finally {
  await app?.stop();
  await backend.close();
}
