import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLoggingEnabled } from '../../../lib/logger';
import type { ResourceCallbacks, ResourceSession } from '../cdp/session';
import { readSavedTabs, savedTabsKey, writeSavedTabs } from './savedTabs';
import * as store from './tabsStore';

const TODO = 'todo-1';
let n = 0;
let todo = TODO;

interface FakeSession extends ResourceSession {
  calls: string[];
  callbacks: ResourceCallbacks;
}
let sessions: FakeSession[] = [];

function fakeLoader() {
  store.setCdpLoader(async () => (_todoId, callbacks) => {
      const calls: string[] = [];
      const rec = (name: string) => (...args: unknown[]) => void calls.push([name, ...args].join(' '));
      const s: FakeSession = {
        calls,
        callbacks,
        close: rec('close'),
        setFrame: rec('setFrame'),
        syncTabs: rec('syncTabs'),
        targetCreated: rec('targetCreated'),
        targetDestroyed: rec('targetDestroyed'),
        navigate: rec('navigate'),
        reload: rec('reload'),
        history: rec('history'),
        loaded: rec('loaded'),
        announce: rec('announce'),
      };
      sessions.push(s);
      return s;
  });
}
const flush = () => new Promise((r) => setTimeout(r, 0));
const entry = () => store.getEntry(todo)!;
const urls = () => entry().tabs.map((t) => t.url);

beforeEach(() => {
  todo = `${TODO}-${++n}`;
  sessions = [];
  localStorage.clear();
  fakeLoader();
});
afterEach(() => store.release(todo));

describe('saved tabs', () => {
  it('keep only real pages and the active one among them', () => {
    writeSavedTabs(todo, [{ url: 'about:blank' }, { url: 'https://a.example/', title: 'A' }, { url: 'https://b.example/' }], 'https://b.example/');
    expect(readSavedTabs(todo)).toEqual({ tabs: [{ url: 'https://a.example/', title: 'A' }, { url: 'https://b.example/' }], active: 1 });
    // An active blank tab is not among them: the first one stands in.
    writeSavedTabs(todo, [{ url: 'https://a.example/' }, { url: 'about:blank' }], 'about:blank');
    expect(readSavedTabs(todo)?.active).toBe(0);
  });

  it('write nothing when no tab qualifies', () => {
    writeSavedTabs(todo, [{ url: 'about:blank' }], 'about:blank');
    expect(localStorage.getItem(savedTabsKey(todo))).toBeNull();
  });

  it.each([
    ['the older single address', 'https://old.example/x', { tabs: [{ url: 'https://old.example/x' }], active: 0 }],
    ['no tabs', '{"tabs":[],"active":0}', null],
    ['no list', '{"active":0}', null],
    ['broken JSON', '{"tabs":[', null],
    [
      'proxy parameters',
      JSON.stringify({ tabs: [{ url: 'https://a.example/p?$rfp=1&keep=2&$iframe=x&$fakedataurl=y' }, { url: '::not a url?$rfp=1' }], active: 1 }),
      { tabs: [{ url: 'https://a.example/p?keep=2' }, { url: '::not a url?$rfp=1' }], active: 1 },
    ],
  ])('read %s', (_what, stored, expected) => {
    localStorage.setItem(savedTabsKey(todo), stored);
    expect(readSavedTabs(todo)).toEqual(expected);
  });

  it('ignore storage that throws', () => {
    const spy = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const set = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    try {
      expect(readSavedTabs(todo)).toBeNull();
      store.request(todo, 'https://x.example/');
      store.openTab(todo, 'https://y.example/');
      expect(urls()).toEqual(['https://x.example/', 'https://y.example/']);
    } finally {
      spy.mockRestore();
      set.mockRestore();
    }
  });
});

describe('opening a todo browser', () => {
  it('restores the saved tabs with the saved active tab, leaving blank ones out', () => {
    store.request(todo, 'about:blank');
    store.setUrl(todo, 'scramjet-page', 'https://one.example/', 'One');
    const second = store.openTab(todo, 'https://two.example/');
    store.openTab(todo, 'about:blank');
    store.activateTab(todo, second);
    store.release(todo);
    expect(store.getEntry(todo)).toBeUndefined();

    store.request(todo, 'https://ignored.example/');
    expect(entry().requested).toBe(true);
    expect(entry().tabs.map((t) => [t.url, t.title])).toEqual([
      ['https://one.example/', 'One'],
      ['https://two.example/', undefined],
    ]);
    expect(entry().tabs[0]?.id).toBe('scramjet-page');
    expect(entry().tabs[1]?.id).toMatch(/^scramjet-page-\d+$/);
    expect(entry().activeTabId).toBe(entry().tabs[1]?.id);
    expect(entry().initialUrl).toBe('https://two.example/');
  });

  it('starts with the given address when nothing is saved, and only once', () => {
    store.request(todo, 'https://start.example/');
    expect(entry()).toMatchObject({ requested: true, initialUrl: 'https://start.example/', activeTabId: 'scramjet-page', tabs: [{ id: 'scramjet-page', url: 'https://start.example/' }] });
    store.request(todo, 'https://other.example/');
    expect(urls()).toEqual(['https://start.example/']);
  });

  it('opens at an address: an existing tab with it is activated, else a new tab', () => {
    store.request(todo, 'https://a.example/');
    const b = store.openTab(todo, 'https://b.example/');
    store.openAt(todo, 'https://a.example/');
    expect(entry().activeTabId).toBe('scramjet-page');
    store.openAt(todo, 'https://b.example/');
    expect(entry().activeTabId).toBe(b);
    store.openAt(todo, 'https://c.example/');
    expect(urls()).toEqual(['https://a.example/', 'https://b.example/', 'https://c.example/']);
    store.openAt(todo, 'about:blank');
    expect(urls()).toHaveLength(3);
  });
});

describe('tabs', () => {
  it.each([
    ['the active tab: the last remaining one becomes active', 1, 3],
    ['an inactive tab: the active one stays', 0, 1],
  ])('closing %s', (_what, close, activeAfter) => {
    store.request(todo, 'https://t0.example/');
    const ids: string[] = ['scramjet-page', ...[1, 2, 3].map((i) => store.openTab(todo, `https://t${i}.example/`))];
    store.activateTab(todo, ids[1]!);
    store.closeTab(todo, ids[close]!);
    expect(entry().tabs.map((t) => t.id)).toEqual(ids.filter((_, i) => i !== close));
    expect(entry().activeTabId).toBe(ids[activeAfter]);
    expect(readSavedTabs(todo)?.tabs).toHaveLength(3);
  });

  it('closing the last tab makes the browser not requested and forgets the saved tabs', () => {
    store.request(todo, 'https://only.example/');
    expect(readSavedTabs(todo)).toBeNull(); // nothing changed yet, nothing written
    store.setUrl(todo, 'scramjet-page', 'https://only.example/next');
    expect(readSavedTabs(todo)).not.toBeNull();
    store.closeTab(todo, 'scramjet-page');
    expect(entry()).toMatchObject({ requested: false, tabs: [], activeTabId: 'scramjet-page' });
    expect(localStorage.getItem(savedTabsKey(todo))).toBeNull();
    store.closeTab(todo, 'scramjet-page'); // unknown now: nothing
  });

  it('a new tab of an empty browser takes the default id', () => {
    store.acquire(todo, { enroll: false });
    expect(store.openTab(todo, 'https://x.example/')).toBe('scramjet-page');
    expect(store.openTab(todo, 'https://y.example/')).toMatch(/^scramjet-page-\d+$/);
  });

  it.each([
    ['a title for the same URL', ['https://a.example/', 'A2'], { url: 'https://a.example/', title: 'A2' }],
    ['the same URL without a title keeps the old title', ['https://a.example/'], { url: 'https://a.example/', title: 'A' }],
    ['a new URL without a title drops it', ['https://b.example/'], { url: 'https://b.example/' }],
    ['a new URL with a title', ['https://b.example/', 'B'], { url: 'https://b.example/', title: 'B' }],
  ])('setUrl: %s', (_what, args, expected) => {
    store.request(todo, 'https://a.example/');
    store.setUrl(todo, 'scramjet-page', 'https://a.example/', 'A');
    store.setUrl(todo, 'scramjet-page', ...(args as [string, string?]));
    expect(entry().tabs[0]).toEqual({ id: 'scramjet-page', ...expected });
    store.setUrl(todo, 'no-such-tab', 'https://z.example/');
    expect(urls()).toEqual([expected.url]);
  });
});

describe('the CDP session', () => {
  it('starts at an idle moment after an enrolling acquire and closes on the last release', async () => {
    store.acquire(todo);
    store.acquire(todo);
    expect(sessions).toHaveLength(0);
    await flush();
    await flush();
    expect(sessions).toHaveLength(1);
    expect(store.session(todo)).toBe(sessions[0]);
    store.release(todo);
    expect(sessions[0]!.calls).toEqual([]);
    store.release(todo);
    expect(sessions[0]!.calls).toEqual(['close']);
    expect(store.session(todo)).toBeNull();
    expect(store.getEntry(todo)).toBeUndefined();
  });

  it('does not start for a todo released before its idle moment or while its module loads', async () => {
    store.acquire(todo);
    store.release(todo);
    await flush();
    expect(sessions).toHaveLength(0);
    store.request(todo, 'about:blank'); // starts loading at once
    store.release(todo);
    await flush();
    expect(sessions).toHaveLength(0);
  });

  it('an acquire without enroll starts nothing; request and openTab start it', async () => {
    store.acquire(todo, { enroll: false });
    await flush();
    expect(sessions).toHaveLength(0);
    store.openTab(todo, 'https://x.example/');
    await flush();
    expect(sessions).toHaveLength(1);
  });

  it("after a restart its session knows the saved tabs, and the agent's first request keeps the saved active tab", async () => {
    writeSavedTabs(todo, [{ url: 'https://a.example/' }, { url: 'https://b.example/', title: 'B' }], 'https://b.example/');
    store.acquire(todo);
    await flush();
    await flush();
    const s = sessions[0]!;
    expect(entry().requested).toBe(false);
    expect(s.callbacks.tabs().map((t) => t.url)).toEqual(['https://a.example/', 'https://b.example/']);
    const active = s.callbacks.activeTabId();
    expect(s.callbacks.tabs().find((t) => t.id === active)?.url).toBe('https://b.example/');
    // The first request wakes the active tab: the browser opens with it still active.
    s.callbacks.wakeTab(active!);
    expect(entry().requested).toBe(true);
    expect(urls()).toEqual(['https://a.example/', 'https://b.example/']);
    expect(entry().activeTabId).toBe(active);
    expect(readSavedTabs(todo)).toEqual({ tabs: [{ url: 'https://a.example/' }, { url: 'https://b.example/', title: 'B' }], active: 1 });
  });

  it('hears of tab changes and answers its callbacks from the store', async () => {
    store.acquire(todo);
    store.request(todo, 'https://a.example/');
    await flush();
    const s = sessions[0]!;
    const shown: string[] = [];
    const stop = store.onShowBrowser((id) => shown.push(id));
    try {
      const b = s.callbacks.openTab('https://b.example/') as string;
      expect(s.callbacks.activeTabId()).toBe(b);
      s.callbacks.activateTab('scramjet-page');
      s.callbacks.closeTab(b);
      s.callbacks.onTabUrl('scramjet-page', 'https://a.example/2', 'Two');
      expect(s.callbacks.tabs()).toEqual([{ id: 'scramjet-page', url: 'https://a.example/2', title: 'Two' }]);
      s.callbacks.onToken('tok-1', 'res-1');
      expect(entry().cdpToken).toBe('tok-1');
      s.callbacks.onToken(null, null);
      expect(entry().cdpToken).toBeNull();
      s.callbacks.wakeTab('scramjet-page');
      expect(shown).toEqual([todo, todo]);
      expect(s.calls).toEqual([`targetCreated ${b}`, 'syncTabs', `targetDestroyed ${b}`]);
    } finally {
      stop();
    }
  });

  it('a module that fails to load only warns, and a later request tries again', async () => {
    setLoggingEnabled(true);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    try {
      store.setCdpLoader(() => Promise.reject(new Error('chunk gone')));
      store.request(todo, 'https://a.example/');
      await flush();
      expect(warn).toHaveBeenCalledWith('[scramjet]', 'resource module failed to load');
      expect(entry().requested).toBe(true);
      fakeLoader();
      store.openTab(todo, 'https://b.example/');
      await flush();
      expect(sessions).toHaveLength(1);
    } finally {
      warn.mockRestore();
      setLoggingEnabled(false);
    }
  });

  it('keeps a token only while a session exists', () => {
    store.request(todo, 'about:blank');
    store.setToken(todo, 'early');
    expect(entry().cdpToken).toBeNull();
  });
});
