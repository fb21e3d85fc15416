// Playwright drives the todo browser in the real application through the same CDP relay as
// puppeteer: it finds the page, navigates, and clicks by the element's content quads, which the
// page answers from the element's boxes (an error for an element that has none).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openFirstTodo, startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { EXE } from '../bridge/harness.js';
import { startCdpRelay } from './cdp_relay.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const { resourceRequest } = await import(path.join(here, '../../backend/channels/web-resource.js'));
const { chromium } = createRequire(path.join(here, '../../../webui/package.json'))('playwright-core');

test('playwright-core clicks in the todo browser by content quads', { timeout: 240_000 }, async () => {
  const backend = await startBackend({ lifetime: 240 });
  const api = `http://127.0.0.1:${backend.port}`;
  const pages = `http://127.0.0.1:${backend.pagesPort}`;
  const traffic = [];
  let app;
  let relay;
  let browser;
  const context = () => `\n${traffic.slice(-60).map((t) => t.join(' ')).join('\n')}\n${app?.log() ?? ''}`;
  try {
    app = await startSignedInApp(EXE, api);
    await openFirstTodo(app.win);
    const { todoId } = await app.control('resource.wait', { ms: 30_000 });
    relay = await startCdpRelay(backend.state, todoId, { log: traffic });
    const cdp = (method, params) => resourceRequest(backend.state, { todoId, method, params, ms: 30_000 });

    // The default context's download setting is refused (Browser.setDownloadBehavior): a client
    // that attaches to the browser as it is leaves it alone.
    await assert.rejects(chromium.connectOverCDP(relay.endpoint, { timeout: 60_000 }), /Browser.setDownloadBehavior is unsupported/);
    browser = await chromium.connectOverCDP(relay.endpoint, { noDefaults: true, timeout: 60_000 }).catch((e) => {
      throw new Error(`connectOverCDP: ${e.message}${context()}`);
    });
    const page = await until(() => browser.contexts()[0]?.pages()[0], 30_000, 'a page');
    await page.goto(`${pages}/boxes`, { waitUntil: 'load', timeout: 30_000 });
    assert.equal(await page.title(), 'Boxes page');

    // The method's own answers: the quad of a visible element, the error of a hidden one.
    const nodeOf = async (selector) => {
      const { result } = await cdp('DOM.querySelector', { selector });
      return result.nodeId;
    };
    const shown = await cdp('DOM.getContentQuads', { nodeId: await nodeOf('#shown') });
    assert.equal(shown.success, true, shown.error);
    const box = await page.locator('#shown').boundingBox();
    const [quad] = shown.result.quads;
    assert.deepEqual(quad, [box.x, box.y, box.x + box.width, box.y, box.x + box.width, box.y + box.height, box.x, box.y + box.height]);
    const hidden = await cdp('DOM.getContentQuads', { nodeId: await nodeOf('#hidden') });
    assert.deepEqual([hidden.success, hidden.error], [false, 'Could not compute content quads.']);

    // Clicks: one in view, one below the fold (scrolled into view first); a hidden element is
    // never clicked.
    await page.click('#shown', { timeout: 20_000 }).catch((e) => {
      throw new Error(`click: ${e.message}${context()}`);
    });
    await page.click('#below', { timeout: 20_000 });
    await assert.rejects(page.click('#hidden', { timeout: 2_000 }), /not visible|Timeout/);
    assert.deepEqual(await page.evaluate(() => window.clicks), ['shown', 'below']);
    assert.equal(await page.locator('#hidden').boundingBox(), null);
  } finally {
    await relay?.close();
    await browser?.close().catch(() => undefined);
    await app?.stop();
    await backend.close();
  }
});
