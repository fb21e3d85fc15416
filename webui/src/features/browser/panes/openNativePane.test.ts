import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { engineSource } from '../engine';
import { FIRST_PAGE_MS } from './openNativePane';
import type { PaneEvent } from './types';

// Each test gets the module afresh: the event registration is made once per page. Panes are
// disposed after each test, so that none keeps listening to the next test's layout.
const opened: { dispose(): void }[] = [];
async function client() {
  vi.resetModules();
  const mod = await import('../index');
  const openNativePane: typeof mod.openNativePane = async (...args) => {
    const pane = await mod.openNativePane(...args);
    opened.push(pane);
    return pane;
  };
  return { ...mod, openNativePane };
}

let native: FakeNative;
let frames: FrameRequestCallback[];
let placeAnswers: (() => Promise<null>)[];
let rect: [number, number, number, number];

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<null>((res, rej) => {
    resolve = () => res(null);
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settle = () => vi.advanceTimersByTimeAsync(0);
const runFrames = async () => {
  const now = frames.splice(0);
  now.forEach((f) => f(0));
  await settle();
};
const places = () => native.calls.filter((c) => c.cmd === 'browser_place').map((c) => c.args);

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  placeAnswers = [];
  rect = [10, 20, 300, 200];
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', (n: number) => {
    frames[n - 1] = () => undefined;
  });
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(() => new DOMRect(...rect));
  native = installFakeNative({
    browser_create: () => null,
    browser_place: () => (placeAnswers.shift() ?? (() => Promise.resolve(null)))(),
    browser_navigate: () => null,
    browser_history: () => null,
    browser_reload: () => null,
    browser_destroy: () => null,
  });
  document.body.innerHTML = '<main><div id="slot"></div></main>';
});

afterEach(() => {
  opened.splice(0).forEach((p) => p.dispose());
  native.uninstall();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const slot = () => document.getElementById('slot')!;

describe('opening and placement', () => {
  it('creates the pane hidden at the placeholder, shows it on setWanted, and sends nothing for an unchanged layout', async () => {
    const { openNativePane } = await client();
    const pane = await openNativePane(slot(), 'todo:scramjet-page:1', 'https://example.org/', () => undefined);
    expect(native.calls.map((c) => c.cmd)).toEqual(['browser_create']);
    expect(native.calls[0]!.args).toEqual({ id: 'todo:scramjet-page:1', url: 'https://example.org/', bounds: { x: 10, y: 20, width: 300, height: 200 }, visible: false });
    expect(native.listeners('native-browser')).toBe(1);

    pane.setWanted(true);
    await settle();
    expect(places()).toEqual([{ id: 'todo:scramjet-page:1', bounds: { x: 10, y: 20, width: 300, height: 200 }, visible: true }]);
    pane.setWanted(true);
    window.dispatchEvent(new Event('resize'));
    await runFrames();
    expect(places()).toHaveLength(1);
    pane.setWanted(false);
    await settle();
    expect(places().at(-1)).toMatchObject({ visible: false });
  });

  it('holds a change while a placement is in flight and sends it on the next frame after', async () => {
    const { openNativePane } = await client();
    const pane = await openNativePane(slot(), 'p', 'about:blank', () => undefined);
    const first = deferred();
    placeAnswers.push(() => first.promise);
    pane.setWanted(true);
    rect = [10, 20, 320, 200];
    window.dispatchEvent(new Event('scroll'));
    await runFrames();
    expect(places()).toHaveLength(1);
    first.resolve();
    await settle();
    expect(places()).toHaveLength(1);
    await runFrames();
    expect(places().map((p) => (p!.bounds as { width: number }).width)).toEqual([300, 320]);
    // Layout at rest: no frame keeps polling.
    expect(frames).toHaveLength(0);
  });

  it.each([
    ['a transition', 300, 3],
    ['an endless spinner', Infinity, 2],
  ])('follows the layout frame by frame while %s runs', async (_name, endTime, placements) => {
    const { openNativePane } = await client();
    const pane = await openNativePane(slot(), 'p', 'about:blank', () => undefined);
    pane.setWanted(true);
    await settle();
    const running = [{ playState: 'running', effect: { getComputedTiming: () => ({ endTime }) } }];
    document.getAnimations = () => running as unknown as Animation[];
    document.dispatchEvent(new Event('transitionrun'));
    for (const x of [11, 12]) {
      rect = [x, 20, 300, 200];
      await runFrames();
    }
    running.length = 0;
    await runFrames();
    expect(frames).toHaveLength(0);
    expect(places()).toHaveLength(placements);
    delete (document as { getAnimations?: unknown }).getAnimations;
  });

  it('retries a failed placement after 500 ms for as long as the pane lives', async () => {
    const { openNativePane } = await client();
    const pane = await openNativePane(slot(), 'p', 'about:blank', () => undefined);
    placeAnswers.push(() => Promise.reject('WebView2 error: 0x1'), () => Promise.reject('WebView2 error: 0x1'));
    pane.setWanted(true);
    await settle();
    await vi.advanceTimersByTimeAsync(499);
    expect(places()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(places()).toHaveLength(2);
    // The second failure's retry is cancelled by dispose.
    pane.dispose();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(places()).toHaveLength(2);
    expect(native.commands().at(-1)).toBe('browser_destroy');
  });

  it('a failed create removes the route and fails the opening; a failed registration is tried again', async () => {
    const { openNativePane } = await client();
    const listen = native.ipc.listen;
    native.ipc.listen = () => Promise.reject('no event channel');
    await expect(openNativePane(slot(), 'p1', 'about:blank', () => undefined)).rejects.toThrow('no event channel');
    native.ipc.listen = listen;
    const seen: PaneEvent[] = [];
    native.ipc.invoke = async (cmd) => {
      if (cmd === 'browser_create') throw 'unknown path';
      return null;
    };
    await expect(openNativePane(slot(), 'p2', 'about:blank', (e) => seen.push(e))).rejects.toThrow('unknown path');
    expect(native.listeners('native-browser')).toBe(1);
    native.emit('native-browser', { id: 'p2', kind: 'title', title: 'T', url: 'https://a/' });
    expect(seen).toEqual([]);
  });
});

describe('events and navigation', () => {
  it('routes events by pane id, drops loads of earlier navigations, and rolls back a refused navigation', async () => {
    const { openNativePane } = await client();
    const seen: PaneEvent[] = [];
    const other: PaneEvent[] = [];
    const pane = await openNativePane(slot(), 'a', 'https://start/', (e) => seen.push(e));
    await openNativePane(slot(), 'b', 'https://start/', (e) => other.push(e));
    const load = (nav: number, done = true): PaneEvent => ({ id: 'a', kind: 'load', url: 'https://x/', done, nav });
    // A navigation waits for the pane's first page to commit.
    const first = pane.frame.navigate('https://one/');
    await settle();
    expect(native.calls.filter((c) => c.cmd === 'browser_navigate')).toEqual([]);
    native.emit('native-browser', load(0, false));
    await first;
    seen.length = 0;
    expect(native.calls.at(-1)).toEqual({ cmd: 'browser_navigate', args: { id: 'a', url: 'https://one/', nav: 1 } });
    native.emit('native-browser', load(0));
    native.emit('native-browser', load(1));
    native.emit('native-browser', { id: 'a', kind: 'url', url: 'https://one/#x' });
    // A page-initiated load carries the latest number and is passed on.
    native.emit('native-browser', load(1, false));
    expect(seen.map((e) => e.kind + (e.kind === 'load' ? e.nav : ''))).toEqual(['load1', 'url', 'load1']);
    expect(other).toEqual([]);

    native.ipc.invoke = async (cmd, args) => {
      native.calls.push({ cmd, args });
      if (cmd === 'browser_navigate') throw 'refusing to load "ftp://x": only http(s) pages';
      return null;
    };
    await expect(pane.frame.navigate('ftp://x')).rejects.toThrow('only http(s) pages');
    seen.length = 0;
    native.emit('native-browser', load(1));
    expect(seen).toHaveLength(1);
    // go only logs the failure.
    pane.frame.go('ftp://y');
    await settle();
    expect(native.calls.at(-1)!.args).toMatchObject({ nav: 3 });

    pane.dispose();
    native.emit('native-browser', load(5));
    expect(seen).toHaveLength(1);
  });

  it('history steps and reload go to their commands; downloads go to every download listener', async () => {
    const { openNativePane, addDownloadListener } = await client();
    const pane = await openNativePane(slot(), 'a', 'about:blank', () => undefined);
    native.emit('native-browser', { id: 'a', kind: 'load', url: 'about:blank', done: true, nav: 0 });
    pane.frame.back();
    pane.frame.forward();
    pane.frame.reload();
    await settle();
    expect(native.calls.slice(1)).toEqual([
      { cmd: 'browser_history', args: { id: 'a', delta: -1 } },
      { cmd: 'browser_history', args: { id: 'a', delta: 1 } },
      { cmd: 'browser_reload', args: { id: 'a' } },
    ]);
    const got: unknown[] = [];
    const remove = addDownloadListener((e) => got.push(e));
    addDownloadListener(() => {
      throw new Error('a listener that fails');
    });
    const done = { kind: 'download', state: 'done', url: 'https://x/file.zip', path: '/home/u/Downloads/file.zip' } as const;
    native.emit('native-browser', done);
    remove();
    native.emit('native-browser', done);
    expect(got).toEqual([done]);
  });

  it('numbers panes per page', async () => {
    const { nextPaneId } = await client();
    expect([nextPaneId('t1', 'scramjet-page'), nextPaneId('t1', 'scramjet-page'), nextPaneId('t2', 'scramjet-page-1')]).toEqual([
      't1:scramjet-page:1',
      't1:scramjet-page:2',
      't2:scramjet-page-1:3',
    ]);
  });
});

describe('rpc', () => {
  type Answer = { ok: boolean; v?: unknown; e?: string } | string;
  function evalWith(answers: Answer[]) {
    native.ipc.invoke = async (cmd, args) => {
      native.calls.push({ cmd, args });
      if (cmd === 'browser_eval') {
        const a = answers.shift()!;
        if (typeof a === 'string') throw a;
        return JSON.stringify(a);
      }
      if (cmd === 'browser_snapshot') return 'iVBORw0KGgo=';
      return null;
    };
  }
  const evals = () => native.calls.filter((c) => c.cmd === 'browser_eval').map((c) => c.args);
  // A pane whose first page has committed, as every pane soon after it opens.
  async function openLoaded(open: Awaited<ReturnType<typeof client>>['openNativePane']) {
    const pane = await open(slot(), 'a', 'about:blank', () => undefined);
    native.emit('native-browser', { id: 'a', kind: 'load', url: 'about:blank', done: false, nav: 0 });
    return pane;
  }

  it('holds requests until a new pane\'s first page has committed, and tries them anyway after the bound', async () => {
    const { openNativePane } = await client();
    evalWith([{ ok: true, v: { root: { nodeId: 1 } } }, { ok: true, v: { root: { nodeId: 2 } } }]);
    const pane = await openNativePane(slot(), 'a', 'https://start/', () => undefined);
    const first = pane.frame.rpc('DOM.getDocument');
    await settle();
    expect(evals()).toEqual([]);
    native.emit('native-browser', { id: 'a', kind: 'load', url: 'https://start/', done: false, nav: 0 });
    await expect(first).resolves.toEqual({ root: { nodeId: 1 } });

    // A first page that never commits holds nobody for longer than the bound.
    const stuck = await openNativePane(slot(), 'b', 'https://slow/', () => undefined);
    const waiting = stuck.frame.rpc('DOM.getDocument');
    await vi.advanceTimersByTimeAsync(FIRST_PAGE_MS - 1);
    expect(evals()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await expect(waiting).resolves.toEqual({ root: { nodeId: 2 } });
  });

  it('runs a method through the engine, installing it in the same script when the page has none', async () => {
    const { openNativePane } = await client();
    const pane = await openLoaded(openNativePane);
    evalWith([{ ok: true, v: { __qlmNoEngine: 1 } }, { ok: true, v: { result: { type: 'number', value: 2 } } }, { ok: true, v: { root: { nodeId: 1 } } }]);
    await expect(pane.frame.rpc('Runtime.evaluate', { expression: '1+1', returnByValue: true })).resolves.toEqual({ result: { type: 'number', value: 2 } });
    const args = '"Runtime.evaluate",{"expression":"1+1","returnByValue":true}';
    const prelude = '(window.__qlmPrecompiled||(window.__qlmPrecompiled=new Map)).set("1+1",function(){return (1+1\n)})';
    expect(evals()).toEqual([
      { id: 'a', expr: `window.__quellmothCdp?window.__quellmothCdp(${args}):{__qlmNoEngine:1}`, prelude },
      { id: 'a', expr: `((${engineSource})(),window.__quellmothCdp(${args}))`, prelude },
    ]);
    // An installed engine answers in one evaluation; a method without script text has no prelude.
    await pane.frame.rpc('DOM.getDocument');
    expect(evals()[2]).toEqual({ id: 'a', expr: 'window.__quellmothCdp?window.__quellmothCdp("DOM.getDocument",{}):{__qlmNoEngine:1}' });
  });

  it('files a function declaration for callFunctionOn', async () => {
    const { openNativePane } = await client();
    const pane = await openLoaded(openNativePane);
    evalWith([{ ok: true, v: { result: {} } }]);
    await pane.frame.rpc('Runtime.callFunctionOn', { functionDeclaration: 'function(){return this}', objectId: '3' });
    expect(evals()[0]!.prelude).toBe(
      '(window.__qlmPrecompiled||(window.__qlmPrecompiled=new Map)).set("(function(){return this})",function(){return ((function(){return this})\n)})',
    );
  });

  it.each([
    ['a page error', { ok: false, e: 'No node with id 9 (stale)' }, 'No node with id 9 (stale)'],
    ['a page error without text', { ok: false }, 'page error'],
    ['no result', { ok: true, v: null }, 'DOM.describeNode produced no result in the page — retry'],
    ['a command error', 'page navigated away before answering — retry', 'page navigated away before answering — retry'],
  ])('fails with %s', async (_name, answer, message) => {
    const { openNativePane } = await client();
    const pane = await openLoaded(openNativePane);
    evalWith([answer as Answer]);
    await expect(pane.frame.rpc('DOM.describeNode', { nodeId: 9 })).rejects.toThrow(message);
  });

  it('takes screenshots natively with only the given parameters', async () => {
    const { openNativePane } = await client();
    const pane = await openLoaded(openNativePane);
    evalWith([]);
    await expect(pane.frame.rpc('Page.captureScreenshot', {})).resolves.toEqual({ data: 'iVBORw0KGgo=' });
    await pane.frame.rpc('Page.captureScreenshot', { format: 'jpeg', quality: 50 });
    expect(native.calls.filter((c) => c.cmd === 'browser_snapshot').map((c) => c.args)).toEqual([
      { id: 'a' },
      { id: 'a', format: 'jpeg', quality: 50 },
    ]);
  });
});
