import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import loadFiles from './scripts/files.js';

type Message = { __type: string; id: string; path: string };

// The frame's side of the channel, and an IntersectionObserver whose images are always in view.
function frameWorld() {
  const posted: Message[] = [];
  let listener: (d: unknown) => void = () => {};
  const observed: Element[] = [];
  (window as unknown as { __qlm: unknown }).__qlm = {
    post: (m: Message) => posted.push(m),
    on: (f: (d: unknown) => void) => (listener = f),
  };
  class InView {
    constructor(private readonly cb: (es: { isIntersecting: boolean; target: Element }[]) => void) {}
    observe(el: Element) {
      observed.push(el);
      queueMicrotask(() => this.cb([{ isIntersecting: true, target: el }]));
    }
    unobserve() {}
  }
  vi.stubGlobal('IntersectionObserver', InView);
  return { posted, observed, answer: (d: unknown) => listener(d) };
}

beforeEach(() => {
  vi.useFakeTimers();
  URL.createObjectURL = () => 'blob:null/file';
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('workspace images of a snippet', () => {
  it('asks again for an image the page never answered, and stops at a refusal', async () => {
    document.body.innerHTML = '<img id="a" data-lazy-src="charts/a.png"><img id="b" data-lazy-src="charts/b.png">';
    const w = frameWorld();
    loadFiles();
    await vi.advanceTimersByTimeAsync(0);
    expect(w.posted.map((m) => m.path)).toEqual(['charts/a.png', 'charts/b.png']);

    // The page refuses b at once and says nothing of a: after the wait, a alone is asked again.
    const [first, refused] = w.posted;
    w.answer({ __type: 'snippet-file', id: refused!.id, buf: null, mime: null });
    await vi.advanceTimersByTimeAsync(8_000);
    expect(w.posted.map((m) => m.path)).toEqual(['charts/a.png', 'charts/b.png', 'charts/a.png']);
    const again = w.posted[2]!;
    expect(again.id).not.toBe(first!.id);

    w.answer({ __type: 'snippet-ack', id: again.id });
    w.answer({ __type: 'snippet-file', id: again.id, buf: new ArrayBuffer(4), mime: 'image/png' });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(document.getElementById('a')!.getAttribute('src')).toBe('blob:null/file');
    expect(document.getElementById('b')!.hasAttribute('src')).toBe(false);
    expect(w.posted).toHaveLength(3);
  });

  it('waits for a slow read the page acknowledged instead of asking twice', async () => {
    document.body.innerHTML = '<img id="a" data-lazy-src="big.png">';
    const w = frameWorld();
    loadFiles();
    await vi.advanceTimersByTimeAsync(0);
    w.answer({ __type: 'snippet-ack', id: w.posted[0]!.id });
    await vi.advanceTimersByTimeAsync(60_000);
    w.answer({ __type: 'snippet-file', id: w.posted[0]!.id, buf: new ArrayBuffer(4), mime: 'image/png' });
    await vi.advanceTimersByTimeAsync(0);
    expect(w.posted).toHaveLength(1);
    expect(document.getElementById('a')!.getAttribute('src')).toBe('blob:null/file');
  });
});
