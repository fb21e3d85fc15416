// A standard CDP client drives the todo's browser in the real application: puppeteer-core
// connects to a relay that hands every message to the todo's resource socket on the stand-in,
// so each call goes through the web UI's CDP server and a real WebKitGTK pane.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openFirstTodo, startSignedInApp } from '../webui/signed_in_app.mjs';
import { EXE } from '../bridge/harness.js';
import { scaled } from '../slowdown.js';
import { startCdpRelay } from './cdp_relay.mjs';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));
const { resourceRequest } = await import(path.join(here, '../../backend/channels/web-resource.js'));
const puppeteer = createRequire(path.join(here, '../../../webui/package.json'))('puppeteer-core');

const pngSize = (png) => [png.readUInt32BE(16), png.readUInt32BE(20)];
const near = (a, b) => Math.abs(a - b) <= 1;

test('puppeteer-core drives the todo browser through a CDP relay', { timeout: scaled(240_000) }, async () => {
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

    // The pane's size is the panel's: a client that set its own viewport would be refused.
    browser = await puppeteer.connect({ browserWSEndpoint: relay.endpoint, defaultViewport: null, protocolTimeout: 45_000 });
    const [page] = await browser.pages();
    assert.ok(page, `a page target${context()}`);

    const step = async (what, run) => {
      try {
        return await run();
      } catch (e) {
        throw new Error(`${what}: ${e.message}${context()}`);
      }
    };
    // A navigation resolves to the document's response, with its status and headers.
    const formsResponse = await step('goto', () => page.goto(`${pages}/forms`, { waitUntil: 'load', timeout: 30_000 }));
    assert.equal(page.url(), `${pages}/forms`, context());
    assert.equal(formsResponse?.status(), 200, context());
    assert.equal(formsResponse.headers()['content-type'], 'text/html; charset=utf-8');
    assert.equal(await step('title', () => page.title()), 'Form page');
    assert.equal(await step('evaluate', () => page.evaluate((a, b) => a * b, 6, 7)), 42);

    const name = await step('$', () => page.$('#name'));
    assert.ok(name, 'the name field');
    assert.equal(await step('$ (none)', () => page.$('#nothing-here')), null);
    await step('click', () => page.click('#agree'));
    assert.equal(await page.$eval('#agree', (el) => el.checked), true);
    await step('type', () => page.type('#name', 'Nova'));
    assert.equal(await page.$eval('#name', (el) => el.value), 'Nova');

    const png = Buffer.from(await step('screenshot', () => page.screenshot({ type: 'png' })));
    assert.ok(png.subarray(1, 4).equals(Buffer.from('PNG')), 'a PNG');
    assert.deepEqual(pngSize(png), await page.evaluate(() => [innerWidth, innerHeight]));
    assert.equal((await step('$$', () => page.$$('input'))).length, 2);
    const box = await step('boundingBox', () => name.boundingBox());
    assert.ok(box && box.width > 0 && box.height > 0, JSON.stringify(box));
    assert.match(await step('content', () => page.content()), /<label for="name">Name<\/label>/);

    // A viewport the panel holds: laid out and captured at that size.
    await step('setViewport', () => page.setViewport({ width: 400, height: 300 }));
    await step('waitForFunction', () => page.waitForFunction(() => innerWidth === 400 && innerHeight === 300, { timeout: 10_000 }));
    assert.deepEqual(pngSize(Buffer.from(await page.screenshot())), [400, 300]);

    // Sending the form is a navigation the page makes; back returns to the form.
    await step('click and waitForNavigation', () => Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 30_000 }), page.click('#send')]));
    assert.equal(new URL(page.url()).pathname, '/forms/sent');
    await step('waitForSelector', () => page.waitForSelector('#sent', { timeout: 10_000 }));
    assert.equal(await page.$eval('#sent', (el) => el.textContent), 'Sent');
    const backResponse = await step('goBack', () => page.goBack({ waitUntil: 'load', timeout: 30_000 }));
    assert.equal(new URL(page.url()).pathname, '/forms');
    assert.equal(backResponse?.url(), `${pages}/forms`, context());
    assert.equal(await step('evaluate after back', () => page.evaluate(() => document.title)), 'Form page');
    const forwardResponse = await step('goForward', () => page.goForward({ waitUntil: 'load', timeout: 30_000 }));
    assert.equal(new URL(page.url()).pathname, '/forms/sent');
    assert.equal(forwardResponse?.status(), 200, context());
    await step('goBack again', () => page.goBack({ waitUntil: 'load', timeout: 30_000 }));
    // Keys: Enter in the form's field sends it.
    await step('focus', () => page.focus('#name'));
    await step('keyboard.press Enter', () => Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 30_000 }), page.keyboard.press('Enter')]));
    assert.equal(new URL(page.url()).pathname, '/forms/sent');
    await step('goBack to the form', () => page.goBack({ waitUntil: 'load', timeout: 30_000 }));
    await step('reload', () => page.reload({ waitUntil: 'load', timeout: 30_000 }));
    assert.equal(await page.evaluate(() => document.title), 'Form page');

    // The response of another document: a header of the server's own, and a missing page's status.
    const served = await step('goto cookies', () => page.goto(`${pages}/cookies`, { waitUntil: 'load', timeout: 30_000 }));
    assert.equal(served?.headers()['x-fixture'], 'cookies', context());
    assert.equal((await step('goto a missing page', () => page.goto(`${pages}/no-such-page`, { timeout: 30_000 })))?.status(), 404);
    await step('goto cookies again', () => page.goto(`${pages}/cookies`, { waitUntil: 'load', timeout: 30_000 }));

    // Cookies are the pane's own: the server's, which the page cannot read, and the agent's,
    // which the page sees at once.
    const cookie = (list, name) => list.find((c) => c.name === name);
    const server = cookie(await step('page.cookies', () => page.cookies()), 'served');
    assert.deepEqual(
      server && { value: server.value, domain: server.domain, path: server.path, httpOnly: server.httpOnly, session: server.session },
      { value: 'by-server', domain: '127.0.0.1', path: '/', httpOnly: true, session: true },
      context(),
    );
    assert.doesNotMatch(await page.evaluate(() => document.cookie), /served=/);
    await step('setCookie', () => page.setCookie({ name: 'agent', value: 'set-by-agent' }));
    assert.match(await page.evaluate(() => document.cookie), /agent=set-by-agent/);
    const all = await step('browser.cookies', () => browser.cookies());
    assert.ok(cookie(all, 'served') && cookie(all, 'agent'), JSON.stringify(all));
    await step('deleteCookie', () => page.deleteCookie({ name: 'agent' }));
    assert.equal(cookie(await page.cookies(), 'agent'), undefined);
    assert.doesNotMatch(await page.evaluate(() => document.cookie), /agent=/);
    // A value that would break the Cookie header is refused, and nothing is stored.
    await assert.rejects(page.setCookie({ name: 'bad', value: 'x; Domain=elsewhere' }), /holds a ';'/);
    assert.equal(cookie(await page.cookies(), 'bad'), undefined);

    // Screenshots of a part: an element is its box; a full page is the whole document, the
    // part below the viewport included.
    await step('goto forms for shots', () => page.goto(`${pages}/forms`, { waitUntil: 'load', timeout: 30_000 }));
    const field = await page.$('#name');
    const fieldBox = await field.boundingBox();
    const fieldShot = decodePng(Buffer.from(await step('element screenshot', () => field.screenshot())));
    assert.ok(near(fieldShot.width, fieldBox.width) && near(fieldShot.height, fieldBox.height), `${fieldShot.width}x${fieldShot.height} for ${JSON.stringify(fieldBox)}`);
    await step('goto long', () => page.goto(`${pages}/long`, { waitUntil: 'load', timeout: 30_000 }));
    const [docWidth, docHeight, viewHeight] = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight, innerHeight]);
    assert.ok(docHeight > viewHeight, 'the page is taller than the pane');
    const whole = decodePng(Buffer.from(await step('fullPage screenshot', () => page.screenshot({ fullPage: true }))));
    assert.deepEqual([whole.width, whole.height], [docWidth, docHeight]);
    assert.deepEqual(whole.pixel(5, 5), [255, 0, 0], 'the red band at the top');
    assert.deepEqual(whole.pixel(5, docHeight - 5), [0, 0, 255], 'the blue band at the bottom');
    const bottom = decodePng(Buffer.from(await step('clip below the viewport', () => page.screenshot({ clip: { x: 0, y: docHeight - 50, width: 40, height: 30 } }))));
    assert.deepEqual([bottom.width, bottom.height], [40, 30]);
    assert.deepEqual(bottom.pixel(20, 15), [0, 0, 255]);
    await step('goto forms', () => page.goto(`${pages}/forms`, { waitUntil: 'load', timeout: 30_000 }));

    // Requests sent together, none waiting for another's answer, reach the page in the order
    // they were sent.
    await page.evaluate(() => {
      window.keys = [];
      document.addEventListener('keydown', (e) => window.keys.push(e.key), true);
    });
    const keys = Array.from({ length: 40 }, (_, i) => `k${i}`);
    const answers = await Promise.all(keys.map((key) => resourceRequest(backend.state, { todoId, method: 'Input.dispatchKeyEvent', params: { type: 'rawKeyDown', key } })));
    assert.ok(answers.every((a) => a.success), JSON.stringify(answers.find((a) => !a.success)));
    assert.deepEqual(await page.evaluate(() => window.keys), keys);

    // An exception reaches the client with its message.
    await assert.rejects(page.evaluate(() => { throw new Error('boom in the page'); }), /boom in the page/);
    // Puppeteer's default 800 x 600 viewport is larger than the panel: refused with the reason.
    await assert.rejects(page.setViewport({ width: 4000, height: 3000 }), /does not fit the browser panel/);

    // The request that woke the tab (its pane opened for it) was answered, not sent to retry.
    const woke = traffic.find((t) => t[1] === 'Runtime.runIfWaitingForDebugger' && t[0] !== 'request');
    assert.deepEqual(woke?.slice(0, 2), ['answer', 'Runtime.runIfWaitingForDebugger'], context());

    // Each attachment is announced once: the page's own auto-attach and the client's requests
    // sent no second Target.attachedToTarget for the tab.
    const attached = () => traffic.filter((t) => t[0] === 'event' && t[1] === 'Target.attachedToTarget');
    assert.equal(attached().length, 1, `one attachment announced${context()}`);

    // A client that leaves and comes back at once finds its page: its attachment is announced
    // to it again.
    await browser.disconnect();
    browser = await step('connect again', () => puppeteer.connect({ browserWSEndpoint: relay.endpoint, defaultViewport: null, protocolTimeout: 45_000 }));
    const [again] = await step('pages again', () => browser.pages());
    assert.ok(again, `the page found again${context()}`);
    assert.equal(again.url(), `${pages}/forms`);
    assert.equal(await step('evaluate again', () => again.evaluate(() => document.title)), 'Form page');
    assert.equal(attached().length, 2, context());
  } finally {
    await browser?.disconnect().catch(() => undefined);
    await relay?.close();
    await app?.stop();
    await backend.close();
  }
});
