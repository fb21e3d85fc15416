import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../../../testing/fakeWebSocket';
import { installFakeNative } from '../../../testing/fakeNative';
import { AUTH_TOKEN_KEY } from '../../../lib/api/bearer';
import { setLoggingEnabled } from '../../../lib/logger';
import type { BrowserFrame } from '../panes/types';
import { startScramjetResource, type ResourceCallbacks, type ResourceSession } from './session';
import type { ResourceTab } from './targets';

const settle = () => vi.advanceTimersByTimeAsync(0);

interface World {
  tabs: ResourceTab[];
  active: string;
  tokens: [string | null, string | null][];
  woken: string[];
  urls: [string, string, string | undefined][];
  opened: string[];
  closed: string[];
}

let world: World;
let sessions: ResourceSession[];

function callbacks(): ResourceCallbacks {
  return {
    onToken: (t, r) => world.tokens.push([t, r]),
    onTabUrl: (tab, url, title) => {
      world.urls.push([tab, url, title]);
      const t = world.tabs.find((x) => x.id === tab);
      if (t) Object.assign(t, { url, title });
    },
    wakeTab: (tab) => world.woken.push(tab),
    openTab: (url) => {
      const id = `scramjet-page-${world.tabs.length}`;
      world.tabs.push({ id, url });
      world.active = id;
      world.opened.push(url);
      return id;
    },
    closeTab: (tab) => world.closed.push(tab),
    activateTab: (tab) => {
      world.active = tab;
    },
    tabs: () => world.tabs,
    activeTabId: () => world.active,
  };
}

function start(todoId = 'todo-1'): { session: ResourceSession; ws: FakeWebSocket } {
  const session = startScramjetResource(todoId, callbacks());
  sessions.push(session);
  const ws = FakeWebSocket.latest();
  ws.open();
  return { session, ws };
}

// A browser frame whose page answers from a table.
function fakeFrame(answers: Record<string, unknown> = {}) {
  const calls: [string, unknown][] = [];
  const element = document.createElement('div');
  const frame: BrowserFrame = {
    element,
    rpc: vi.fn(async (method: string, params?: Record<string, unknown>) => {
      calls.push([method, params]);
      const a = answers[method];
      if (a instanceof Error) throw a;
      return a ?? { ok: method };
    }),
    navigate: vi.fn(async (url: string) => {
      calls.push(['navigate', url]);
    }),
    go: vi.fn(),
    back: vi.fn(() => calls.push(['back', null])),
    forward: vi.fn(() => calls.push(['forward', null])),
    reload: vi.fn(() => calls.push(['reload', null])),
    hooks: { init: null, fetch: null, error: null },
  };
  return { frame, calls, element };
}

let nextRequest = 0;
type Answer = { success: boolean; result?: unknown; error?: string };
function send(ws: FakeWebSocket, method: string, params?: Record<string, unknown>): number {
  const requestId = ++nextRequest;
  ws.receive({ type: 'CDP_REQUEST', payload: params === undefined ? { requestId, method } : { requestId, method, params } });
  return requestId;
}
function answerOf(ws: FakeWebSocket, requestId: number): Answer | undefined {
  return ws.sentJson().find((m) => m.type === 'CDP_RESPONSE' && m.payload?.requestId === requestId)?.payload as Answer | undefined;
}
async function request(ws: FakeWebSocket, method: string, params?: Record<string, unknown>): Promise<Answer> {
  const id = send(ws, method, params);
  await settle();
  const answer = answerOf(ws, id);
  if (!answer) throw new Error(`no answer to ${method}`);
  return answer;
}

const events = (ws: FakeWebSocket) => ws.sentJson().filter((m) => m.type === 'CDP_EVENT').map((m) => m.payload as { method: string; params: unknown; sessionId?: string });

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  FakeWebSocket.reset();
  localStorage.clear();
  sessions = [];
  world = { tabs: [{ id: 'scramjet-page', url: 'https://example.org/', title: 'Example' }], active: 'scramjet-page', tokens: [], woken: [], urls: [], opened: [], closed: [] };
});

afterEach(() => {
  sessions.forEach((s) => s.close());
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('the socket', () => {
  it('connects with the todo, a kept connection token and, in the desktop application, the bearer token', () => {
    start('todo/1');
    const url = new URL(FakeWebSocket.latest().url);
    expect(url.pathname).toBe('/ws/v2/resource');
    expect(url.protocol).toBe('wss:');
    const token = localStorage.getItem('scramjet-cdp:todo/1');
    expect(token).toMatch(/^[0-9a-f-]{36}$/);
    expect(Object.fromEntries(url.searchParams)).toEqual({ fingerprint: 'scramjet-todo/1', browser: 'scramjet', todoId: 'todo/1', cdpToken: token });

    const native = installFakeNative();
    localStorage.setItem(AUTH_TOKEN_KEY, 'bearer&secret');
    try {
      start('todo/1');
      const again = new URL(FakeWebSocket.latest().url);
      expect(again.searchParams.get('cdpToken')).toBe(token);
      expect(again.searchParams.get('token')).toBe('bearer&secret');
    } finally {
      native.uninstall();
    }
  });

  it('sends the tab list on open and passes the backend token on', async () => {
    const { ws } = start();
    expect(ws.sentJson()[0]).toEqual({
      type: 'RESOURCE_TABS',
      payload: { tabs: [{ id: 'scramjet-page', targetId: 'scramjet-page', title: 'Example', url: 'https://example.org/', active: true }] },
    });
    ws.receive({ type: 'RESOURCE_CONNECTED', payload: { cdpToken: 'cdp-1', resourceId: 'r-1' } });
    ws.receive({ type: 'RESOURCE_CONNECTED', payload: { cdpToken: 'cdp-2' } });
    ws.receive('not json');
    ws.receive({ type: 'SOMETHING_ELSE', payload: {} });
    expect(world.tokens).toEqual([
      ['cdp-1', 'r-1'],
      ['cdp-2', null],
    ]);
  });

  it('reconnects after 500, 1,000, 2,000, 4,000, 8,000 ms and then every 10,000 ms, and from 500 ms again once a socket opened', async () => {
    const { ws } = start();
    const delays: number[] = [];
    let socket = ws;
    for (let i = 0; i < 8; i++) {
      socket.serverClose(1006);
      const before = FakeWebSocket.instances.length;
      let waited = 0;
      while (FakeWebSocket.instances.length === before) {
        await vi.advanceTimersByTimeAsync(250);
        waited += 250;
      }
      delays.push(waited);
      socket = FakeWebSocket.latest();
      if (i === 6) socket.open();
    }
    expect(delays).toEqual([500, 1000, 2000, 4000, 8000, 10000, 10000, 500]);
    // Every lost connection made the store forget the token.
    expect(world.tokens).toEqual(Array(8).fill([null, null]));
  });

  it.each([
    [4002, []],
    [4400, [[null, null]]],
  ])('close code %i ends the connection for good', async (code, tokens) => {
    const { ws } = start();
    ws.serverClose(code);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeWebSocket.instances).toHaveLength(1);
    expect(world.tokens).toEqual(tokens);
  });

  it('an ERROR stops reconnection but requests on the open socket are still answered', async () => {
    const { ws } = start();
    ws.receive({ type: 'ERROR', payload: { message: 'browser limit reached' } });
    ws.receive({ type: 'RESOURCE_CONNECTED', payload: { cdpToken: 'late' } });
    expect((await request(ws, 'Target.getBrowserContexts')).result).toEqual({ browserContextIds: [] });
    ws.serverClose(1006);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeWebSocket.instances).toHaveLength(1);
    expect(world.tokens).toEqual([]);
  });
});

describe('methods', () => {
  it('answers targets from the tabs and attaches once per second', async () => {
    const { session, ws } = start();
    world.tabs.push({ id: 'scramjet-page-3', url: '' });
    expect((await request(ws, 'Target.getTargets')).result).toEqual({
      targetInfos: [
        { targetId: 'scramjet-page', type: 'page', title: 'Example', url: 'https://example.org/', attached: true, canAccessOpener: false, browserContextId: 'scramjet-ctx' },
        { targetId: 'scramjet-page-3', type: 'page', title: 'about:blank', url: 'about:blank', attached: true, canAccessOpener: false, browserContextId: 'scramjet-ctx' },
      ],
    });
    await request(ws, 'Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
    await request(ws, 'Target.setAutoAttach', { autoAttach: true });
    const attached = () => events(ws).filter((e) => e.method === 'Target.attachedToTarget');
    expect(attached().map((e) => (e.params as { sessionId: string }).sessionId)).toEqual(['SCRAMJETSCRAMJETPAGE', 'SCRAMJETSCRAMJETPAGE3']);
    await vi.advanceTimersByTimeAsync(1_001);
    // Each attachment is announced once: attaching again and a page's own auto-attach (a
    // client asks that on every page session) announce nothing.
    expect((await request(ws, 'Target.attachToTarget', { targetId: 'scramjet-page' })).result).toEqual({ sessionId: 'SCRAMJETSCRAMJETPAGE' });
    await request(ws, 'Target.setAutoAttach', { autoAttach: true, flatten: true, sessionId: 'SCRAMJETSCRAMJETPAGE' });
    expect(attached()).toHaveLength(2);
    // A browser-level request (a client connecting) hears of them anew; a detached one is
    // announced on its next attachment.
    await request(ws, 'Target.setAutoAttach', { autoAttach: true, flatten: true });
    expect(attached()).toHaveLength(4);
    await request(ws, 'Target.detachFromTarget', { sessionId: 'SCRAMJETSCRAMJETPAGE' });
    await vi.advanceTimersByTimeAsync(1_001);
    await request(ws, 'Target.attachToTarget', { targetId: 'scramjet-page' });
    await request(ws, 'Target.attachToTarget', { targetId: 'scramjet-page' });
    expect(attached()).toHaveLength(5);

    // A new tab is announced and, with auto-attach on, attached.
    const created = await request(ws, 'Target.createTarget', { url: 'example.com' });
    expect(created.result).toEqual({ targetId: 'scramjet-page-2' });
    expect(world.opened).toEqual(['https://example.com']);
    session.targetCreated('scramjet-page-2');
    expect(events(ws).slice(-2).map((e) => e.method)).toEqual(['Target.targetCreated', 'Target.attachedToTarget']);

    session.targetDestroyed('scramjet-page-3');
    world.tabs = world.tabs.filter((t) => t.id !== 'scramjet-page-3');
    expect(events(ws).slice(-2)).toEqual([
      { method: 'Target.detachedFromTarget', params: { sessionId: 'SCRAMJETSCRAMJETPAGE3', targetId: 'scramjet-page-3' } },
      { method: 'Target.targetDestroyed', params: { targetId: 'scramjet-page-3' } },
    ]);
    expect(await request(ws, 'DOM.getDocument', { sessionId: 'SCRAMJETSCRAMJETPAGE3' })).toEqual({ requestId: nextRequest, success: false, error: 'session detached: target closed' });
    expect((await request(ws, 'Target.getTargetInfo', { sessionId: 'SCRAMJETSCRAMJETPAGE2' })).result).toMatchObject({ targetInfo: { targetId: 'scramjet-page-2' } });
    expect((await request(ws, 'Target.closeTarget', { targetId: 'scramjet-page-2' })).result).toEqual({ success: true });
    expect(world.closed).toEqual(['scramjet-page-2']);
    expect((await request(ws, 'Target.exposeDevToolsProtocol')).error).toBe('Target.exposeDevToolsProtocol is unsupported by the Scramjet CDP shim.');
  });

  it('navigates with loader ids and reports navigations as events', async () => {
    const { session, ws } = start();
    const { frame, calls } = fakeFrame();
    session.setFrame('scramjet-page', frame);
    expect((await request(ws, 'Page.navigate', { url: ' example.org ' })).result).toEqual({ frameId: 'scramjet-page', loaderId: 'scramjet-loader-scramjet-page-1' });
    expect((await request(ws, 'Page.navigate', { url: '' })).result).toEqual({ frameId: 'scramjet-page', loaderId: 'scramjet-loader-scramjet-page-2' });
    expect(calls).toEqual([
      ['navigate', 'https://example.org'],
      ['navigate', 'about:blank'],
    ]);
    session.loaded('scramjet-page', 'about:blank', '');
    session.loaded('scramjet-page', 'http://127.0.0.1:9/next', 'Next');
    const navigated = events(ws)
      .filter((e) => e.method === 'Page.frameNavigated')
      .map((e) => [e.sessionId, (e.params as { frame: { loaderId: string; securityOrigin: string } }).frame]);
    expect(navigated).toEqual([
      ['SCRAMJETSCRAMJETPAGE', { id: 'scramjet-page', loaderId: 'scramjet-loader-scramjet-page-2', url: 'about:blank', securityOrigin: 'null', mimeType: 'text/html' }],
      ['SCRAMJETSCRAMJETPAGE', { id: 'scramjet-page', loaderId: 'scramjet-loader-scramjet-page-3', url: 'http://127.0.0.1:9/next', securityOrigin: 'http://127.0.0.1:9', mimeType: 'text/html' }],
    ]);
    // A new document: its contexts and lifecycle around the frame's events, which keep their order.
    const last = events(ws).slice(-13);
    expect(last.map((e) => (e.method === 'Page.lifecycleEvent' ? (e.params as { name: string }).name : e.method))).toEqual([
      'Page.frameStartedLoading',
      'Runtime.executionContextsCleared',
      'Page.frameNavigated',
      'Runtime.executionContextCreated',
      'init',
      'DOMContentLoaded',
      'Page.domContentEventFired',
      'load',
      'Page.loadEventFired',
      'Page.frameStoppedLoading',
      'networkAlmostIdle',
      'networkIdle',
      'Target.targetInfoChanged',
    ]);
    expect(last.filter((e) => e.method === 'Page.lifecycleEvent').every((e) => (e.params as { loaderId: string }).loaderId === 'scramjet-loader-scramjet-page-3')).toBe(true);
    expect(last.filter((e) => e.method !== 'Target.targetInfoChanged').every((e) => e.sessionId === 'SCRAMJETSCRAMJETPAGE')).toBe(true);
    // The same address again only changes the target's info (a title arrived).
    session.announce('scramjet-page', 'http://127.0.0.1:9/next', 'Next page');
    expect(events(ws).at(-1)).toEqual({ method: 'Target.targetInfoChanged', params: { targetInfo: expect.objectContaining({ title: 'Next page' }) } });
    expect(ws.sentJson().at(-1)?.type).toBe('RESOURCE_TABS');

    for (const [entryId, step] of [[-1, 'back'], [0, null], [1, 'forward']] as const) {
      calls.length = 0;
      await request(ws, 'Page.navigateToHistoryEntry', { entryId });
      expect(calls).toEqual(step ? [[step, null]] : []);
    }
  });

  it('a client that connects again within a second hears of its pages anew', async () => {
    const { ws } = start();
    const attached = () => events(ws).filter((e) => e.method === 'Target.attachedToTarget').length;
    // Puppeteer discovers, then attaches; it leaves, and comes back at once.
    for (let client = 1; client <= 2; client++) {
      await request(ws, 'Target.setDiscoverTargets', { discover: true, filter: [{}] });
      await request(ws, 'Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
      expect(attached()).toBe(client);
      expect((await request(ws, 'Target.getTargets')).result).toMatchObject({ targetInfos: [{ targetId: 'scramjet-page' }] });
    }
    // Playwright asks for the version, then attaches.
    await request(ws, 'Browser.getVersion');
    await request(ws, 'Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    expect(attached()).toBe(3);
    // The same client asking twice still hears once.
    await request(ws, 'Target.setAutoAttach', { autoAttach: true, flatten: true });
    expect(attached()).toBe(3);
  });

  it('names the main document of each navigation in network events, with the loader id of the navigation', async () => {
    const { session, ws } = start();
    session.setFrame('scramjet-page', fakeFrame().frame);
    const { loaderId } = (await request(ws, 'Page.navigate', { url: 'http://127.0.0.1:9/forms' })).result as { loaderId: string };
    const response = { method: 'GET', status: 404, statusText: 'Not Found', mimeType: 'text/html', headers: { 'content-type': 'text/html', 'Content-Length': '12', 'x-two': 'a\nb' } };
    const before = events(ws).length;
    session.loaded('scramjet-page', 'http://127.0.0.1:9/forms', 'Forms', response);
    const network = events(ws).slice(before).filter((e) => e.method.startsWith('Network.'));
    expect(network.map((e) => e.method)).toEqual(['Network.requestWillBeSent', 'Network.responseReceived', 'Network.loadingFinished']);
    expect(network.every((e) => e.sessionId === 'SCRAMJETSCRAMJETPAGE')).toBe(true);
    expect(network[0]?.params).toMatchObject({ requestId: loaderId, loaderId, frameId: 'scramjet-page', type: 'Document', documentURL: 'http://127.0.0.1:9/forms', request: { url: 'http://127.0.0.1:9/forms', method: 'GET' } });
    expect(network[1]?.params).toMatchObject({
      requestId: loaderId,
      type: 'Document',
      hasExtraInfo: false,
      response: { url: 'http://127.0.0.1:9/forms', status: 404, statusText: 'Not Found', mimeType: 'text/html', headers: response.headers, encodedDataLength: 12 },
    });
    // They come before the frame's navigation, as a browser sends them.
    const methods = events(ws).slice(before).map((e) => e.method);
    expect(methods.indexOf('Network.responseReceived')).toBeLessThan(methods.indexOf('Page.frameNavigated'));
    // A page of no server (about:blank) has no request.
    const mark = events(ws).length;
    session.loaded('scramjet-page', 'about:blank', '');
    expect(events(ws).slice(mark).some((e) => e.method.startsWith('Network.'))).toBe(false);
  });

  it('hands cookie methods to the page of the tab, the tab address standing in for missing urls', async () => {
    const { session, ws } = start();
    const { frame, calls } = fakeFrame({ 'Network.getCookies': { cookies: [] } });
    session.setFrame('scramjet-page', frame);
    await request(ws, 'Network.getCookies', {});
    await request(ws, 'Network.getCookies', { urls: ['https://other.example/'] });
    await request(ws, 'Storage.getCookies', { browserContextId: 'scramjet-ctx' });
    await request(ws, 'Network.setCookies', { cookies: [{ name: 'a', value: '1', url: 'https://example.org/' }] });
    world.tabs[0]!.url = 'about:blank';
    await request(ws, 'Network.getCookies', {});
    expect(calls).toEqual([
      ['Network.getCookies', { urls: ['https://example.org/'] }],
      ['Network.getCookies', { urls: ['https://other.example/'] }],
      ['Storage.getCookies', { browserContextId: 'scramjet-ctx' }],
      ['Network.setCookies', { cookies: [{ name: 'a', value: '1', url: 'https://example.org/' }] }],
      ['Network.getCookies', { urls: [] }],
    ]);
  });

  it('tells a client of the execution contexts of each document, its own isolated worlds included', async () => {
    const { session, ws } = start();
    session.setFrame('scramjet-page', fakeFrame().frame);
    const contexts = () =>
      events(ws)
        .filter((e) => e.method.startsWith('Runtime.execution'))
        .map((e) => (e.method === 'Runtime.executionContextsCleared' ? 'cleared' : (e.params as { context: { id: number; name: string; auxData: unknown } }).context));
    expect(await request(ws, 'Runtime.enable', { sessionId: 'SCRAMJETSCRAMJETPAGE' })).toMatchObject({ success: true, result: {} });
    expect(contexts()).toEqual([{ id: 1, name: '', auxData: { isDefault: true, type: 'default', frameId: 'scramjet-page' } }].map((c) => expect.objectContaining({ ...c, origin: 'https://example.org' })));
    expect((await request(ws, 'Page.createIsolatedWorld', { frameId: 'scramjet-page', worldName: 'util' })).result).toEqual({ executionContextId: 2 });
    await request(ws, 'Page.addScriptToEvaluateOnNewDocument', { source: '//', worldName: 'later' });
    // A new document replaces them all; a same-document change keeps them.
    session.loaded('scramjet-page', 'https://example.org/next');
    session.announce('scramjet-page', 'https://example.org/next#part');
    expect(contexts().map((c) => (typeof c === 'string' ? c : `${c.id}:${c.name}`))).toEqual(['1:', '2:util', 'cleared', '3:', '4:util', '5:later']);
    expect(events(ws).filter((e) => e.method === 'Page.navigatedWithinDocument').map((e) => e.params)).toEqual([{ frameId: 'scramjet-page', url: 'https://example.org/next#part' }]);
    // Enabling again (a second client) hears of the current ones.
    await request(ws, 'Runtime.enable', { sessionId: 'SCRAMJETSCRAMJETPAGE' });
    expect(contexts().slice(-3).map((c) => (typeof c === 'string' ? c : c.id))).toEqual([3, 4, 5]);
  });

  it('announces every tab it has when a socket opens, so a client that outlived the page hears of restored tabs', async () => {
    world.tabs.push({ id: 'scramjet-page-4', url: 'https://restored.example/' });
    const { ws } = start();
    expect(events(ws).map((e) => [e.method, (e.params as { targetInfo: { targetId: string } }).targetInfo.targetId])).toEqual([
      ['Target.targetCreated', 'scramjet-page'],
      ['Target.targetCreated', 'scramjet-page-4'],
    ]);
  });

  it('hands DOM, accessibility, runtime and input methods to the page without the session keys', async () => {
    const { session, ws } = start();
    const { frame, calls } = fakeFrame({ 'DOM.getDocument': { root: { nodeId: 1 } }, 'Page.getLayoutMetrics': new Error('Page.getLayoutMetrics is not handled by the Quellmoth shim CDP engine') });
    session.setFrame('scramjet-page', frame);
    expect((await request(ws, 'DOM.getDocument', { sessionId: 'SCRAMJETSCRAMJETPAGE', tabId: 'x', depth: 1 })).result).toEqual({ root: { nodeId: 1 } });
    for (const m of ['Runtime.evaluate', 'Runtime.releaseObject', 'Runtime.releaseObjectGroup', 'Accessibility.getFullAXTree', 'Input.insertText']) await request(ws, m, { a: 1 });
    expect(calls).toEqual([
      ['DOM.getDocument', { depth: 1 }],
      ['Runtime.evaluate', { a: 1 }],
      ['Runtime.releaseObject', { a: 1 }],
      ['Runtime.releaseObjectGroup', { a: 1 }],
      ['Accessibility.getFullAXTree', { a: 1 }],
      ['Input.insertText', { a: 1 }],
    ]);
    expect((await request(ws, 'Page.getLayoutMetrics')).result).toMatchObject({ layoutViewport: { clientWidth: 1280, clientHeight: 720 } });
    // Input whose effect is a navigation is answered; other methods report the navigation.
    const gone = new Error('page navigated away before answering — retry');
    const leaving = fakeFrame({ 'Input.dispatchKeyEvent': gone, 'Input.dispatchMouseEvent': gone, 'Runtime.evaluate': gone });
    session.setFrame('scramjet-page', leaving.frame);
    expect(await request(ws, 'Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter' })).toMatchObject({ success: true, result: {} });
    expect(await request(ws, 'Input.dispatchMouseEvent', { type: 'mouseReleased', x: 1, y: 1 })).toMatchObject({ success: true, result: {} });
    expect(await request(ws, 'Runtime.evaluate', { expression: '1' })).toMatchObject({ success: false, error: gone.message });
    session.setFrame('scramjet-page', frame);
    expect((await request(ws, 'Page.captureScreenshot', { format: 'png' })).result).toEqual({ data: undefined });
  });

  it('answers an empty result to methods it does not know, logged at debug level', async () => {
    const { ws } = start();
    setLoggingEnabled(true);
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    try {
      expect(await request(ws, 'Overlay.highlightNode', { nodeId: 3 })).toEqual({ requestId: nextRequest, success: true, result: {} });
      expect(debug).toHaveBeenCalledWith('[scramjet]', 'Overlay.highlightNode is not served; answering {}');
    } finally {
      debug.mockRestore();
    }
    expect((await request(ws, 'Page.enable')).result).toEqual({});
    expect((await request(ws, 'Browser.getVersion')).result).toMatchObject({ protocolVersion: '1.3', product: 'Scramjet/1.0' });
    for (const m of ['Browser.close', 'DOM.setFileInputFiles', 'Tracing.start', 'SystemInfo.getInfo']) {
      expect((await request(ws, m)).error).toBe(`${m} is unsupported by the Scramjet CDP shim.`);
    }
  });

  it('refuses a device-metrics override larger than the panel, with the room there is', async () => {
    const { session, ws } = start();
    const { frame, element } = fakeFrame();
    const panel = document.createElement('div');
    panel.appendChild(element);
    Object.defineProperty(panel, 'clientWidth', { value: 700 });
    Object.defineProperty(panel, 'clientHeight', { value: 500 });
    session.setFrame('scramjet-page', frame);
    for (const [width, height, asked] of [[800, 600, '800 x 600'], [701, 0, "701 x the panel's"], [0, 501, "the panel's x 501"]] as const) {
      expect((await request(ws, 'Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false })).error).toBe(
        `Emulation.setDeviceMetricsOverride: a ${asked} viewport does not fit the browser panel (700 x 500); ask for at most that, or 0 x 0 for the panel's own size`,
      );
      expect([element.style.width, element.style.height]).toEqual(['', '']);
    }
    expect((await request(ws, 'Emulation.setDeviceMetricsOverride', { width: 700, height: 500, deviceScaleFactor: 1, mobile: false })).success).toBe(true);
    expect([element.style.width, element.style.height]).toEqual(['700px', '500px']);
  });

  it('a device-metrics override sizes the placeholder; 0 and clearing give the pane its own size back', async () => {
    const { session, ws } = start();
    const { frame, element } = fakeFrame();
    session.setFrame('scramjet-page', frame);
    await request(ws, 'Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
    expect([element.style.width, element.style.height, element.style.flex]).toEqual(['1280px', '720px', '0 0 auto']);
    await request(ws, 'Emulation.setDeviceMetricsOverride', { width: 0, height: 600, deviceScaleFactor: 0, mobile: false });
    expect([element.style.width, element.style.height]).toEqual(['', '600px']);
    await request(ws, 'Emulation.setDeviceMetricsOverride', { width: 500, height: 0, deviceScaleFactor: 0, mobile: false });
    expect([element.style.width, element.style.height, element.style.flex]).toEqual(['500px', '', '']);
    await request(ws, 'Emulation.clearDeviceMetricsOverride');
    expect([element.style.width, element.style.height, element.style.flex]).toEqual(['', '', '']);
  });

  it('waits for a tab to be shown, with one wake for all waiting requests, for 15 s at most', async () => {
    const { session, ws } = start();
    const first = send(ws, 'DOM.getDocument');
    const second = send(ws, 'Runtime.evaluate', { expression: '1' });
    await settle();
    expect(world.woken).toEqual(['scramjet-page']);
    expect(answerOf(ws, first)).toBeUndefined();
    const { frame } = fakeFrame();
    session.setFrame('scramjet-page', frame);
    await settle();
    expect(answerOf(ws, first)?.success).toBe(true);
    expect(answerOf(ws, second)?.success).toBe(true);

    session.setFrame('scramjet-page', null);
    const late = send(ws, 'DOM.getDocument');
    await vi.advanceTimersByTimeAsync(14_999);
    expect(answerOf(ws, late)).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(answerOf(ws, late)).toMatchObject({ success: false, error: 'browser did not open in time — is the todo still open?' });
    expect(world.woken).toHaveLength(2);

    const closing = send(ws, 'DOM.getDocument');
    const closingToo = send(ws, 'Page.navigate', { url: 'https://x/' });
    await settle();
    session.targetDestroyed('scramjet-page');
    await settle();
    expect([answerOf(ws, closing), answerOf(ws, closingToo)]).toMatchObject([
      { success: false, error: 'browser tab closed' },
      { success: false, error: 'browser tab closed' },
    ]);
    const afterClose = send(ws, 'DOM.getDocument');
    await settle();
    session.close();
    await settle();
    expect(answerOf(ws, afterClose)).toBeUndefined();
  });
});
