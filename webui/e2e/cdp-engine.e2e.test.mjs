// The built in-page CDP engine in Chromium on fixture pages: injected as text by evaluation, as
// the panes client does, also into pages whose content security policy forbids evaluation.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { buildCdpEngine } from '../tools/cdp-engine.mjs';
import { engineClient, servePages } from './engine-pages.mjs';

let browser;
let pages;
let engineSource;
before(async () => {
  engineSource = await buildCdpEngine();
  pages = await servePages();
  browser = await chromium.launch({ executablePath: process.env.QUELLMOTH_CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
});
after(async () => {
  await browser?.close();
  await pages?.close();
});

async function open(path) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 2400 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${pages.origin}${path}`);
  await page.waitForFunction(() => window.ready === true);
  const client = engineClient(page, engineSource);
  return { page, errors, rpc: client.rpc, client, close: () => context.close() };
}

const nodeOf = (rpc) => async (selector) => (await rpc('DOM.querySelector', { selector })).nodeId;
async function centre(rpc, selector) {
  const nodeId = await nodeOf(rpc)(selector);
  const q = (await rpc('DOM.getBoxModel', { nodeId })).model.content;
  return { x: (q[0] + q[2]) / 2, y: (q[1] + q[5]) / 2 };
}
async function click(rpc, selector) {
  const at = await centre(rpc, selector);
  await rpc('Input.dispatchMouseEvent', { type: 'mousePressed', ...at, button: 'left', clickCount: 1 });
  await rpc('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at, button: 'left', clickCount: 1 });
}
const value = async (rpc, expression) => (await rpc('Runtime.evaluate', { expression })).result.value;

describe('installing', () => {
  test('the first call installs the engine in a second evaluation; later calls take one; a second install keeps the first', async () => {
    const t = await open('/plain');
    assert.deepEqual(await t.rpc('DOM.enable'), {});
    assert.equal(t.client.evaluations(), 2);
    await t.rpc('DOM.getDocument');
    assert.equal(t.client.evaluations(), 3);
    await t.page.evaluate(`window.__firstEngine = window.__quellmothCdp; (${engineSource})()`);
    assert.equal(await t.page.evaluate('window.__firstEngine === window.__quellmothCdp'), true);
    await assert.rejects(t.rpc('Overlay.highlightNode', {}), /Overlay\.highlightNode is not handled by the Quellmoth shim CDP engine/);
    assert.deepEqual(t.errors.filter((e) => !/ignored/.test(e)), []);
    await t.close();
  });
});

describe('accessibility tree', () => {
  // [selector, role, name, more: ignored, description, value, properties as {name: value}]
  const CASES = [
    ['#h2', 'heading', 'Heading two', { properties: { level: 2 } }],
    ['#lvl', 'heading', 'Levelled', { properties: { level: 3 } }],
    ['#hidden-btn', 'button', '', { ignored: true, children: 0 }],
    ['#sec-plain', 'generic', ''],
    ['#sec-label', 'region', 'Settings'],
    ['#form-title', 'form', 'Search form'],
    ['#long', 'link', ''],
    ['#anchor', 'generic', ''],
    ['#email', 'textbox', 'E-mail', { description: 'you@example.com', properties: { required: true } }],
    ['#cb', 'checkbox', 'Agree', { value: 'on', properties: { checked: 'true' } }],
    ['#range', 'slider', '', { value: '3', properties: { valuemin: 0, valuemax: 10 } }],
    ['#num', 'spinbutton', '', { properties: { valuemin: 1, valuemax: 9 } }],
    ['#odd', 'textbox', '', { value: '#000000' }],
    ['#single', 'combobox', '', { value: 'a' }],
    ['#multi', 'listbox', ''],
    ['#rows', 'listbox', ''],
    ['#tbl', 'table', 'Prices'],
    ['#tr', 'row', ''],
    ['#thc', 'columnheader', 'Item'],
    ['#thr', 'rowheader', 'Row'],
    ['#td', 'cell', '1'],
    ['#img', 'image', 'Logo'],
    ['#custom', 'tab', 'Tab one', { properties: { expanded: false, selected: true, posinset: 2, setsize: 5 } }],
    ['#ce', 'textbox', ''],
    ['#nav', 'navigation', ''],
    ['#fs', 'group', 'Shipping'],
    ['#fig', 'figure', 'A chart'],
    ['#desc', 'button', 'Save', { description: 'Saves the file', properties: { disabled: true } }],
    ['#dlg', 'dialog', 'Edit profile'],
    ['#none', 'generic', '', { ignored: true, children: 0 }],
    ['#invisible', 'generic', '', { ignored: true }],
    ['#hiddenprop', 'paragraph', '', { ignored: true }],
    ['#sw', 'switch', 'Wi-Fi', { properties: { checked: 'mixed' } }],
    ['#press', 'button', 'Bold', { properties: { pressed: 'true' } }],
    ['#prog', 'progressbar', '', { properties: { valuemax: 50 } }],
    ['#det', 'group', ''],
    ['#sum', 'DisclosureTriangle', ''],
    ['#ta', 'textbox', 'Notes', { properties: { readonly: true } }],
    ['#slider', 'slider', '', { value: 'four' }],
    ['#para', 'paragraph', ''],
  ];

  test('roles, names, descriptions, values and properties of the fixture page', async () => {
    const t = await open('/plain');
    const { nodes } = await t.rpc('Accessibility.getFullAXTree');
    assert.deepEqual(nodes[0], { nodeId: 'ax0', role: { type: 'role', value: 'RootWebArea' }, name: { type: 'computedString', value: 'Fixture page' }, childIds: nodes[0].childIds, ignored: false });
    assert.deepEqual(nodes.map((n) => n.nodeId), nodes.map((_, i) => `ax${i}`));
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    // Parents come before their children.
    nodes.forEach((n, i) => n.childIds.forEach((c) => assert.ok(Number(c.slice(2)) > i)));
    const find = nodeOf(t.rpc);
    const failures = [];
    for (const [selector, role, name, more = {}] of CASES) {
      const id = await find(selector);
      const node = nodes.find((n) => n.backendDOMNodeId === id);
      if (!node) {
        failures.push(`${selector}: not in the tree`);
        continue;
      }
      const props = Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value.value]));
      const got = { role: node.role.value, name: node.name.value, ignored: node.ignored, description: node.description?.value, value: node.value?.value, properties: props };
      const want = { role, name, ignored: more.ignored ?? false, description: more.description, value: more.value, properties: more.properties ?? {} };
      try {
        assert.deepEqual(got, want);
        if (more.children !== undefined) assert.equal(node.childIds.length, more.children);
      } catch {
        failures.push(`${selector}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
      }
    }
    assert.deepEqual(failures, []);
    // Text becomes StaticText under its element; scripts and templates are left out.
    const paraId = await find('#para');
    const para = nodes.find((n) => n.backendDOMNodeId === paraId);
    assert.deepEqual(byId.get(para.childIds[0]).role.value, 'StaticText');
    assert.equal(byId.get(para.childIds[0]).name.value, 'Some text');
    assert.ok(!nodes.some((n) => n.name.value.includes('ignored()')));
    await t.close();
  });
});

describe('DOM and runtime', () => {
  test('stale nodes, an empty match, handles and values, calls on handles', async () => {
    const t = await open('/plain');
    const find = nodeOf(t.rpc);
    const para = await find('#para');
    assert.deepEqual(await t.rpc('DOM.querySelector', { selector: '.nothing' }), { nodeId: 0 });
    await value(t.rpc, "document.getElementById('para').remove()");
    await assert.rejects(t.rpc('DOM.describeNode', { nodeId: para }), new RegExp(`No node with id ${para} \\(stale\\)`));
    await assert.rejects(t.rpc('DOM.querySelector', { selector: '[[' }), /not a valid selector|SyntaxError/);

    assert.deepEqual(await t.rpc('Runtime.evaluate', { expression: '6 * 7' }), { result: { type: 'number', value: 42 } });
    const handle = (await t.rpc('Runtime.evaluate', { expression: '6 * 7', returnByValue: false })).result;
    assert.equal(handle.type, 'number');
    assert.match(handle.objectId, /^\d+$/);
    const el = (await t.rpc('Runtime.evaluate', { expression: "document.getElementById('h2')", returnByValue: true })).result;
    assert.equal(el.subtype, 'node');
    assert.equal(el.className, 'H2');
    const text = await t.rpc('Runtime.callFunctionOn', { objectId: el.objectId, functionDeclaration: 'function (suffix) { return this.textContent + suffix; }', arguments: [{ value: '!' }] });
    assert.deepEqual(text, { result: { type: 'string', value: 'Heading two!' } });
    const awaited = await t.rpc('Runtime.evaluate', { expression: 'new Promise((r) => setTimeout(() => r({ done: true }), 10))', awaitPromise: true });
    assert.deepEqual(awaited, { result: { type: 'object', value: { done: true } } });
    const thrown = await t.rpc('Runtime.evaluate', { expression: 'nope.nope' });
    assert.match(thrown.exceptionDetails.exception.description, /ReferenceError: nope is not defined/);

    const box = (await t.rpc('DOM.getBoxModel', { nodeId: await find('#h2') })).model;
    assert.equal(box.content.length, 8);
    assert.ok(box.width > 0 && box.height > 0);
    const metrics = await t.rpc('Page.getLayoutMetrics');
    assert.equal(metrics.layoutViewport.clientWidth, 1000);
    assert.equal(metrics.cssVisualViewport.scale, 1);
    assert.ok(metrics.contentSize.height >= 2400);
    await t.close();
  });
});

describe('input', () => {
  test('one press and release is one click: a checkbox ends checked, a form is submitted once, a link followed once', async () => {
    const t = await open('/plain');
    await click(t.rpc, '#cb2');
    assert.equal(await value(t.rpc, "document.getElementById('cb2').checked"), true);
    assert.deepEqual(await value(t.rpc, "window.log.filter((l) => l.endsWith(':cb2'))"), ['mousedown:cb2', 'mouseup:cb2', 'click:cb2', 'input:cb2', 'change:cb2']);
    await click(t.rpc, '#go');
    assert.equal(await value(t.rpc, 'window.submits'), 1);
    assert.equal(await value(t.rpc, "document.activeElement.id"), 'go');
    await value(t.rpc, "window.addEventListener('hashchange', () => { window.hashes = (window.hashes || 0) + 1; }), 0");
    await click(t.rpc, '#jump');
    await t.page.waitForFunction(() => window.hashes >= 1);
    assert.equal(await value(t.rpc, 'location.hash'), '#jumped');
    assert.equal(await value(t.rpc, "window.log.filter((l) => l === 'click:jump').length"), 1);
    await t.close();
  });

  test('Enter submits the form unless the page prevented it; key codes reach the handler', async () => {
    const t = await open('/plain');
    await value(t.rpc, "document.getElementById('ei').focus()");
    const enter = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 };
    for (const [prevent, submits] of [[true, 0], [false, 1]]) {
      await value(t.rpc, `window.preventEnter = ${prevent}; window.submits = 0`);
      await t.rpc('Input.dispatchKeyEvent', { type: 'keyDown', ...enter });
      await t.rpc('Input.dispatchKeyEvent', { type: 'keyUp', ...enter });
      assert.equal(await value(t.rpc, 'window.submits'), submits, `preventDefault ${prevent}`);
    }
    assert.equal(await value(t.rpc, 'window.lastKeyCode'), 13);
    assert.equal(await value(t.rpc, "document.getElementById('ei').value"), 'q');
    await t.close();
  });

  test('insertText replaces the selection and raises input and change; framework-tracked values see the change', async () => {
    const t = await open('/plain');
    await value(t.rpc, "(() => { const i = document.getElementById('it'); i.focus(); i.setSelectionRange(6, 11); window.log.length = 0; })()");
    assert.deepEqual(await t.rpc('Input.insertText', { text: 'there' }), {});
    assert.deepEqual(await value(t.rpc, "(() => { const i = document.getElementById('it'); return [i.value, i.selectionStart, i.selectionEnd]; })()"), ['hello there', 11, 11]);
    assert.deepEqual(await value(t.rpc, 'window.log'), ['input:it:insertText:there', 'change:it']);

    await value(t.rpc, "document.getElementById('ta2').focus(), document.getElementById('ta2').setSelectionRange(1, 1)");
    await t.rpc('Input.insertText', { text: '-' });
    assert.equal(await value(t.rpc, "document.getElementById('ta2').value"), 'a-b');

    await value(t.rpc, "document.getElementById('em').focus()");
    await t.rpc('Input.insertText', { text: '.c' });
    assert.equal(await value(t.rpc, "document.getElementById('em').value"), 'a@b.c');

    await value(t.rpc, "document.getElementById('tracked').focus()");
    await t.rpc('Input.insertText', { text: 'typed' });
    assert.equal(await value(t.rpc, 'window.trackedSawChange'), true);

    await value(t.rpc, "(() => { const d = document.getElementById('ce2'); d.focus(); getSelection().selectAllChildren(d); getSelection().collapseToEnd(); window.log.length = 0; })()");
    await t.rpc('Input.insertText', { text: 'yz' });
    assert.equal(await value(t.rpc, "document.getElementById('ce2').textContent"), 'xyz');
    assert.deepEqual(await value(t.rpc, 'window.log'), ['input:ce2:insertText:yz']);

    await value(t.rpc, 'document.activeElement.blur()');
    await t.rpc('Input.insertText', { text: 'nowhere' });
    await t.close();
  });
});

describe('history', () => {
  test('one entry answers ids 0 and 1; after a push the back entry appears', async () => {
    const t = await open('/plain');
    // The tab's opening blank page is an entry of its own; a pane's first page has none before it.
    await (await t.page.context().newCDPSession(t.page)).send('Page.resetNavigationHistory');
    const first = await t.rpc('Page.getNavigationHistory');
    assert.deepEqual(first, { currentIndex: 0, entries: [{ id: 0, url: `${pages.origin}/plain`, title: 'Fixture page' }, { id: 1, url: '', title: '' }] });
    await value(t.rpc, "history.pushState({}, '', '/plain?step=2')");
    const second = await t.rpc('Page.getNavigationHistory');
    assert.equal(second.currentIndex, 1);
    assert.deepEqual(second.entries.map((e) => e.id), [-1, 0, 1]);
    assert.equal(second.entries[1].url, `${pages.origin}/plain?step=2`);
    await t.close();
  });
});

describe('pages that forbid evaluation', () => {
  test('a strict policy: the prelude carries the agent’s scripts; text evaluated without it is refused', async () => {
    const t = await open('/csp');
    assert.equal(await t.page.evaluate('typeof window.inlineRan'), 'undefined');
    assert.deepEqual(await t.rpc('Runtime.evaluate', { expression: 'document.title' }), { result: { type: 'string', value: 'Strict page' } });
    const h2 = (await t.rpc('Runtime.evaluate', { expression: "document.getElementById('h2')" })).result.objectId;
    const called = await t.rpc('Runtime.callFunctionOn', { objectId: h2, functionDeclaration: 'function () { return this.id; }' });
    assert.deepEqual(called, { result: { type: 'string', value: 'h2' } });
    // The filing was used up; the engine's own evaluation meets the page's policy.
    const direct = await t.page.evaluate(`window.__quellmothCdp('Runtime.evaluate', { expression: 'document.title' })`);
    assert.match(direct.exceptionDetails.exception.description, /EvalError|unsafe-eval/);
    const { nodes } = await t.rpc('Accessibility.getFullAXTree');
    assert.ok(nodes.length > 50);
    await click(t.rpc, '#cb2');
    assert.equal(await value(t.rpc, "document.getElementById('cb2').checked"), true);
    await t.close();
  });

  test('trusted types: text evaluated by the engine passes through its script policy', async () => {
    const t = await open('/tt');
    const direct = await t.page.evaluate(`window.__quellmothCdp ? 0 : (${engineSource})(), window.__quellmothCdp('Runtime.evaluate', { expression: '1 + 2' })`);
    assert.deepEqual(direct, { result: { type: 'number', value: 3 } });
    await t.close();
  });
});
