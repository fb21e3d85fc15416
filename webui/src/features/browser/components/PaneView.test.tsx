import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import type { BrowserFrame, NativePane, PaneEvent } from '../panes/types';
import type { ResourceSession } from '../cdp/session';
import * as store from '../tabs/tabsStore';
import type { OpenPane } from './openPane';
import { PaneView } from './PaneView';

let n = 0;
afterEach(() => cleanup());

// A pane opener whose opening the test completes, and a session that records what it hears.
function setup() {
  const todo = `pane-todo-${++n}`;
  const heard: unknown[][] = [];
  const rec = (name: string) => (...args: unknown[]) => void heard.push([name, ...args]);
  const session: ResourceSession = {
    close: rec('close'),
    setFrame: (tabId, frame) => heard.push(['setFrame', tabId, frame ? 'frame' : null]),
    syncTabs: rec('syncTabs'),
    targetCreated: rec('targetCreated'),
    targetDestroyed: rec('targetDestroyed'),
    navigate: rec('navigate'),
    reload: rec('reload'),
    history: rec('history'),
    loaded: rec('loaded'),
    announce: rec('announce'),
  };
  store.setCdpLoader(async () => () => session);
  store.request(todo, 'https://a.example/');
  const opened: { id: string; url: string; emit: (e: PaneEvent) => void; finish: (ok?: boolean) => void; pane: NativePane & { wanted: boolean[]; disposed: number } }[] = [];
  const openPane: OpenPane = (_el, id, url, onEvent) =>
    new Promise((resolve, reject) => {
      const pane = { frame: { element: _el } as unknown as BrowserFrame, wanted: [] as boolean[], disposed: 0, setWanted: (f: boolean) => void pane.wanted.push(f), dispose: () => void pane.disposed++ };
      opened.push({ id, url, emit: onEvent, pane, finish: (ok = true) => (ok ? resolve(pane) : reject(new Error('web view failed'))) });
    });
  return { todo, heard, opened, openPane };
}
const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe('a pane view', () => {
  it('opens its pane at the tab address, hands the frame to the session and applies an early title once the page loads', async () => {
    const { todo, heard, opened, openPane } = setup();
    const status = vi.fn();
    render(<PaneView todoId={todo} tabId="scramjet-page" url="https://a.example/" active wanted openPane={openPane} onStatus={status} />);
    await flush();
    expect(opened).toHaveLength(1);
    const p = opened[0]!;
    expect(p.id).toMatch(new RegExp(`^${todo}:scramjet-page:\\d+$`));
    expect(p.url).toBe('https://a.example/');
    await act(async () => p.finish());
    expect(p.pane.wanted).toEqual([true]);
    expect(status).toHaveBeenLastCalledWith('ready');
    expect(heard).toContainEqual(['setFrame', 'scramjet-page', 'frame']);

    heard.length = 0;
    // The title of the next page comes before its address: it is kept for the load.
    act(() => p.emit({ id: p.id, kind: 'title', title: 'B page', url: 'https://b.example/' }));
    act(() => p.emit({ id: p.id, kind: 'load', url: 'https://b.example/', done: false, nav: 0 }));
    expect(heard).toEqual([]);
    const response = { method: 'GET', status: 200, statusText: 'OK', mimeType: 'text/html', headers: { 'x-b': '1' } };
    act(() => p.emit({ id: p.id, kind: 'load', url: 'https://b.example/', done: true, nav: 0, response }));
    act(() => p.emit({ id: p.id, kind: 'url', url: 'https://b.example/#part' }));
    act(() => p.emit({ id: p.id, kind: 'title', title: 'A again', url: 'https://a.example/' }));
    expect(heard).toEqual([
      ['loaded', 'scramjet-page', 'https://b.example/', 'B page', response],
      ['announce', 'scramjet-page', 'https://b.example/#part', undefined],
      ['announce', 'scramjet-page', 'https://a.example/', 'A again'],
    ]);
    // A page's new window is a new active tab.
    act(() => p.emit({ id: p.id, kind: 'newTab', url: 'https://c.example/' }));
    expect(store.getEntry(todo)?.tabs.map((t) => t.url)).toEqual(['https://a.example/', 'https://c.example/']);
    store.release(todo);
  });

  it('follows its wanted flag, and gives its frame back and disposes the pane on unmount', async () => {
    const { todo, heard, opened, openPane } = setup();
    const view = (wanted: boolean) => <PaneView todoId={todo} tabId="scramjet-page" url="" active={wanted} wanted={wanted} openPane={openPane} onStatus={() => undefined} />;
    const r = render(view(false));
    await flush();
    expect(opened[0]!.url).toBe('about:blank');
    await act(async () => opened[0]!.finish());
    r.rerender(view(true));
    expect(opened[0]!.pane.wanted).toEqual([false, true]);
    r.unmount();
    expect(opened[0]!.pane.disposed).toBe(1);
    expect(heard.filter((h) => h[0] === 'setFrame').at(-1)).toEqual(['setFrame', 'scramjet-page', null]);
    store.release(todo);
  });

  it('disposes a pane that opens after the view went away, and reports a failed opening', async () => {
    const { todo, opened, openPane } = setup();
    const status = vi.fn();
    const r = render(<PaneView todoId={todo} tabId="scramjet-page" url="https://a.example/" active wanted openPane={openPane} onStatus={status} />);
    await flush();
    r.unmount();
    await act(async () => opened[0]!.finish());
    expect(opened[0]!.pane.disposed).toBe(1);
    expect(status).not.toHaveBeenCalled();

    render(<PaneView todoId={todo} tabId="scramjet-page" url="https://a.example/" active wanted openPane={openPane} onStatus={status} />);
    await flush();
    await act(async () => opened[1]!.finish(false));
    expect(status).toHaveBeenCalledWith('browser error: web view failed');
    store.release(todo);
  });
});
