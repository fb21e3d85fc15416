// The agent's browser end to end: the real desktop application under Xvfb, signed in to the
// stand-in, opens a todo, whose browser connects the resource socket; CDP requests that the
// stand-in sends are answered by the web UI through a real WebKitGTK pane on the stand-in's
// fixture pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openFirstTodo, startSignedInApp, until } from '../webui/signed_in_app.mjs';
import { EXE } from '../bridge/harness.js';
import { scaled } from '../slowdown.js';
import { decodePng } from './png.mjs';


const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));

test('CDP requests from the backend are answered through the real native pane', { timeout: scaled(200_000) }, async () => {
  const backend = await startBackend({ lifetime: 200 });
  const api = `http://127.0.0.1:${backend.port}`;
  const pages = `http://127.0.0.1:${backend.pagesPort}`;
  let app;
  try {
    app = await startSignedInApp(EXE, api);
    const { control, log } = app;
    const cdp = async (method, params) => {
      const answer = await control('resource.request', { method, params });
      assert.equal(answer.success, true, `${method}: ${answer.error}\n${log()}`);
      return answer.result;
    };
    await openFirstTodo(app.win);
    await control('resource.wait', { ms: 30_000 });
    const [browser] = (await control('resource.browsers')).browsers;
    assert.ok(browser.bearer, 'the resource socket authenticates with "&token="');
    assert.ok(!log().includes(browser.bearer), 'the socket URL, with its token, is never logged');
    assert.equal(browser.fingerprint, `scramjet-${browser.todoId}`);

    const { targetInfos } = await cdp('Target.getTargets');
    assert.deepEqual(
      targetInfos.map((t) => [t.targetId, t.type, t.url]),
      [['scramjet-page', 'page', 'about:blank']],
    );
    await cdp('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
    const [attached] = (await control('resource.waitEvent', { method: 'Target.attachedToTarget' })).events;
    const { sessionId } = attached.params;
    assert.equal(sessionId, 'SCRAMJETSCRAMJETPAGE');

    // The pane's first page has committed: a navigation now is the only one in flight (the
    // native side numbers a load when it commits, so one started before would carry its number).
    const evaluate = async (expression) => (await cdp('Runtime.evaluate', { expression, returnByValue: true })).result.value;
    const readyState = async () => (await control('resource.request', { method: 'Runtime.evaluate', params: { expression: 'document.readyState', returnByValue: true } })).result?.result?.value;
    await until(async () => (await readyState()) === 'complete', 20_000, 'the first page loaded');

    // Navigation: the loader id answered comes back with the frame's navigation.
    const nav = await cdp('Page.navigate', { url: `${pages}/forms`, sessionId });
    assert.equal(nav.frameId, 'scramjet-page');
    const frameAt = async (url) => (await control('resource.events', { method: 'Page.frameNavigated' })).events.find((e) => e.params.frame.url === url);
    const frame = await until(() => frameAt(`${pages}/forms`), 30_000, 'the frame navigated to the form page');
    assert.equal(frame.sessionId, sessionId);
    assert.deepEqual([frame.params.frame.url, frame.params.frame.loaderId], [`${pages}/forms`, nav.loaderId]);
    await until(async () => (await control('resource.tabs')).tabs?.[0]?.url === `${pages}/forms`, 10_000, 'the tab list with the page');
    // The tab's address changes when the page commits; its elements are there once it has loaded.
    await until(async () => (await readyState()) === 'complete', 20_000, 'the form page loaded');

    const { root } = await cdp('DOM.getDocument', { sessionId });
    assert.ok(root.nodeId > 0);
    const { nodeId } = await cdp('DOM.querySelector', { nodeId: root.nodeId, selector: '#name', sessionId });
    assert.ok(nodeId > 0);
    assert.deepEqual((await cdp('DOM.querySelector', { nodeId: root.nodeId, selector: '#none' })).nodeId, 0);
    assert.deepEqual(await cdp('Runtime.evaluate', { expression: 'document.title', returnByValue: true, sessionId }), { result: { type: 'string', value: 'Form page' } });

    const { nodes } = await cdp('Accessibility.getFullAXTree', { sessionId });
    const named = (role, name) => nodes.some((n) => n.role.value === role && n.name.value === name);
    assert.ok(named('textbox', 'Name'), JSON.stringify(nodes.map((n) => [n.role.value, n.name.value])));
    assert.ok(named('button', 'Send'));
    assert.ok(named('checkbox', 'Agree'));
    assert.equal(nodes[0].role.value, 'RootWebArea');

    await cdp('Runtime.evaluate', { expression: "document.getElementById('name').focus()" });
    await cdp('Input.insertText', { text: 'Nova Newcomer', sessionId });
    assert.deepEqual(
      (await cdp('Runtime.evaluate', { expression: "[document.getElementById('name').value, window.inputs]", returnByValue: true })).result.value,
      ['Nova Newcomer', ['name:insertText:Nova Newcomer']],
    );

    if (process.env.QUELLMOTH_SCREENSHOT) writeFileSync(process.env.QUELLMOTH_SCREENSHOT, execFileSync('import', ['-window', 'root', 'png:-']));
    const { data } = await cdp('Page.captureScreenshot', { format: 'png' });
    const { width, height } = decodePng(Buffer.from(data, 'base64'));
    // The pane's own size: the panel below its toolbar.
    assert.deepEqual([width, height], await evaluate('[innerWidth, innerHeight]'));

    // Remote objects are released in the page.
    const { result: remote } = await cdp('Runtime.evaluate', { expression: 'document.body', sessionId });
    assert.equal(remote.subtype, 'node');
    const tagName = { objectId: remote.objectId, functionDeclaration: 'function(){return this.tagName}', returnByValue: true };
    assert.deepEqual(await cdp('Runtime.callFunctionOn', tagName), { result: { type: 'string', value: 'BODY' } });
    assert.deepEqual(await cdp('Runtime.releaseObject', { objectId: remote.objectId }), {});
    assert.equal((await cdp('Runtime.callFunctionOn', tagName)).exceptionDetails?.text, 'Uncaught');

    // The pane follows a device-metrics override; 0 gives it the panel's size back.
    const viewport = () => evaluate('[innerWidth, innerHeight]');
    const own = await viewport();
    await cdp('Emulation.setDeviceMetricsOverride', { width: 400, height: 300, deviceScaleFactor: 1, mobile: false });
    await until(async () => (await viewport()).join() === '400,300', 10_000, 'a 400 x 300 viewport').catch(async (e) => assert.fail(`${e.message}: ${await viewport()}`));
    await cdp('Emulation.setDeviceMetricsOverride', { width: 0, height: 0, deviceScaleFactor: 0, mobile: false });
    await until(async () => (await viewport()).join() === own.join(), 10_000, `the pane's own ${own.join(' x ')}`);

    // A strict content security policy does not stop the engine, and an empty address is the
    // empty page, which the native side now accepts.
    await cdp('Page.navigate', { url: `${pages}/csp` });
    await until(async () => (await control('resource.tabs')).tabs?.[0]?.url === `${pages}/csp`, 20_000, 'the strict page');
    assert.deepEqual(await cdp('Runtime.evaluate', { expression: '6*7', returnByValue: true }), { result: { type: 'number', value: 42 } });
    await cdp('Page.navigate', { url: '' });
    await until(async () => (await control('resource.tabs')).tabs?.[0]?.url === 'about:blank', 20_000, 'the empty page');

    // Methods nobody serves answer an empty result.
    assert.deepEqual(await cdp('Overlay.highlightNode', { nodeId }), {});

    // A dropped connection comes back, and requests are answered again.
    await control('resource.close', { code: 1011 });
    await until(async () => (await control('resource.browsers')).browsers[0].connections === 2 && (await control('resource.browsers')).browsers[0].open, 20_000, 'the second connection');
    assert.equal((await cdp('Target.getTargets')).targetInfos.length, 1);
    // Each connection hears of the tabs there are (a client that outlived a restart learns of
    // the restored ones this way).
    const announcedTabs = (await control('resource.waitEvent', { method: 'Target.targetCreated', count: 2 })).events;
    assert.deepEqual(announcedTabs.map((e) => e.params.targetInfo.targetId), ['scramjet-page', 'scramjet-page']);

    // A page's new window becomes a tab of the todo: announced as a target, attached (auto-attach
    // is on), and the active tab that requests without a session go to.
    await cdp('Target.setAutoAttach', { autoAttach: true, flatten: true });
    await cdp('Page.navigate', { url: `${pages}/new-window` });
    await until(async () => (await control('resource.tabs')).tabs?.[0]?.url === `${pages}/new-window`, 20_000, 'the new-window page');
    await until(async () => (await readyState()) === 'complete', 20_000, 'the new-window page loaded');
    const link = (await cdp('DOM.querySelector', { nodeId: (await cdp('DOM.getDocument')).root.nodeId, selector: '#blank' })).nodeId;
    const quad = (await cdp('DOM.getBoxModel', { nodeId: link })).model.content;
    const at = { x: (quad[0] + quad[2]) / 2, y: (quad[1] + quad[5]) / 2, button: 'left', clickCount: 1 };
    await cdp('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
    await cdp('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
    const created = await until(
      async () => (await control('resource.events', { method: 'Target.targetCreated' })).events.find((e) => e.params.targetInfo.targetId !== 'scramjet-page'),
      20_000,
      'the new tab announced',
    );
    const newTab = created.params.targetInfo.targetId;
    assert.deepEqual([newTab, created.params.targetInfo.url], ['scramjet-page-1', `${pages}/plain`]);
    const attachedTo = async () => (await control('resource.events', { method: 'Target.attachedToTarget' })).events.some((e) => e.params.targetInfo.targetId === newTab);
    await until(attachedTo, 10_000, 'the new tab attached');
    assert.deepEqual((await cdp('Target.getTargets')).targetInfos.map((t) => t.targetId), ['scramjet-page', newTab]);
    await until(async () => (await control('resource.request', { method: 'Runtime.evaluate', params: { expression: 'location.pathname', returnByValue: true } })).result?.result?.value === '/plain', 30_000, 'the new tab showing its page');

  } finally {
    await app?.stop();
    await backend.close();
  }
});
