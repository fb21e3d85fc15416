import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { AgentMarkdown, safeHref } from './AgentMarkdown';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const HOSTILE = [
  '# Report',
  '',
  'See [the docs](https://example.com/docs), [mail](mailto:ops@example.com) and [call](tel:+4912345).',
  '',
  '[run me](javascript:alert(1)) [data](data:text/html,<b>x</b>) [file](file:///etc/passwd) [vb](  JaVaScRiPt:alert(2))',
  '',
  '<script>window.pwned = 1</script><img src="x" onerror="window.pwned = 2"><b>bold html</b>',
  '',
  '![tracker](https://tracker.example/pixel.png)',
  '',
  '| tool | state |',
  '| --- | --- |',
  '| ~~old~~ | done |',
  '',
  '- [x] checked',
  '',
  '```sh',
  'echo "hello" && rm -rf /tmp/x',
  '```',
].join('\n');

describe('agent text as markdown', () => {
  it('renders GitHub-flavoured markdown, drops raw HTML and keeps only links of allowed schemes', () => {
    const { container } = render(<AgentMarkdown text={HOSTILE} />);
    expect(screen.getByRole('heading', { name: 'Report' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'the docs' }).getAttribute('href')).toBe('https://example.com/docs');
    expect(screen.getByRole('link', { name: 'mail' }).getAttribute('href')).toBe('mailto:ops@example.com');
    expect(screen.getByRole('link', { name: 'call' }).getAttribute('href')).toBe('tel:+4912345');
    for (const name of ['run me', 'data', 'file', 'vb']) {
      expect(screen.queryByRole('link', { name })).toBeNull();
      expect(screen.getByText(name)).toBeTruthy();
    }
    expect(container.querySelector('script, img, b, [onerror]')).toBeNull();
    expect((window as { pwned?: number }).pwned).toBeUndefined();
    expect(container.innerHTML).not.toMatch(/javascript:|data:text|file:/i);
    // The image is a link to it, never loaded.
    expect(screen.getByRole('link', { name: '[tracker]' }).getAttribute('href')).toBe('https://tracker.example/pixel.png');
    const table = screen.getByRole('table');
    expect(within(table).getByText('old').tagName).toBe('DEL');
    expect(screen.getByRole('checkbox')).toHaveProperty('checked', true);
    expect(container.querySelector('pre code')?.textContent).toBe('echo "hello" && rm -rf /tmp/x\n');
  });

  it('a link click goes through the opener; a code block copies its text', async () => {
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<AgentMarkdown text={HOSTILE} />);
    const click = fireEvent.click(screen.getByRole('link', { name: 'the docs' }));
    expect(click).toBe(false);
    expect(opened).toHaveBeenCalledWith('https://example.com/docs', '_blank', 'noopener,noreferrer');
    fireEvent.click(screen.getByRole('button', { name: 'Copy code' }));
    await waitFor(() => expect(writeText).toHaveBeenCalledWith('echo "hello" && rm -rf /tmp/x'));
  });

  // An observer the test fires by hand, with each piece at the given distance below the view.
  function fakeObserver() {
    const seen: { fire(els: Element[], below?: number[]): void; observed: Element[] }[] = [];
    class FakeObserver {
      observed: Element[] = [];
      constructor(private readonly cb: IntersectionObserverCallback) {
        seen.push(this);
      }
      observe(el: Element) {
        this.observed.push(el);
      }
      disconnect() {}
      fire(els: Element[], below: number[] = []) {
        const entry = (target: Element, i: number) => {
          const top = window.innerHeight + (below[i] ?? 0);
          return { target, isIntersecting: true, boundingClientRect: { top, bottom: top + 400 } } as unknown as IntersectionObserverEntry;
        };
        act(() => this.cb(els.map(entry), this as unknown as IntersectionObserver));
      }
    }
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    return seen;
  }

  it('a long text is plain text until a piece comes near the view, then that piece is markdown', () => {
    const seen = fakeObserver();
    try {
      const text = Array.from({ length: 300 }, (_, i) => `**Paragraph ${i}.** ${'words '.repeat(40)}`).join('\n\n');
      const { container } = render(<AgentMarkdown text={text} />);
      const raw = () => container.querySelectorAll('.chat-md-raw').length;
      const pieces = container.querySelectorAll('.chat-md-piece');
      expect(pieces.length).toBeGreaterThan(5);
      expect(raw()).toBe(pieces.length);
      // Every character is there for the browser's search, before any parsing.
      expect(container.textContent).toContain('**Paragraph 299.**');
      const io = seen.at(-1)!;
      expect(io.observed).toHaveLength(pieces.length);
      io.fire([pieces[pieces.length - 1]!]);
      expect(raw()).toBe(pieces.length - 1);
      expect(screen.getByText('Paragraph 299.').tagName).toBe('STRONG');
      expect(screen.queryByText('Paragraph 0.')).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('pieces that come near together are drawn one a task, the nearest to the view first', async () => {
    const seen = fakeObserver();
    try {
      const text = Array.from({ length: 300 }, (_, i) => `**Paragraph ${i}.** ${'words '.repeat(40)}`).join('\n\n');
      const { container } = render(<AgentMarkdown text={text} />);
      const pieces = Array.from(container.querySelectorAll('.chat-md-piece'));
      const parsed = () => Array.from(container.querySelectorAll('.chat-md-piece:not(.chat-md-raw)')).map((p) => Number((p as HTMLElement).dataset.piece));
      // Pieces 0, 1 and 2 far, farther, and in view.
      seen.at(-1)!.fire(pieces.slice(0, 3), [900, 1400, 0]);
      expect(parsed()).toEqual([2]);
      await waitFor(() => expect(parsed()).toEqual([0, 2]));
      await waitFor(() => expect(parsed()).toEqual([0, 1, 2]));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('while a text streams, what came since the last parse shows at once as plain text, and all of it is markdown when it ends', async () => {
    const { container, rerender } = render(<AgentMarkdown text="**Start**" streaming />);
    expect(screen.getByText('Start').tagName).toBe('STRONG');
    rerender(<AgentMarkdown text={'**Start**\n\nthen **more**'} streaming />);
    // On screen at once, parsed within the streaming bound.
    expect(container.textContent).toContain('then **more**');
    await waitFor(() => expect(screen.getByText('more').tagName).toBe('STRONG'));
    expect(container.querySelector('.chat-md-tail')).toBeNull();
    rerender(<AgentMarkdown text={'**Start**\n\nthen **more** and *last*'} streaming />);
    rerender(<AgentMarkdown text={'**Start**\n\nthen **more** and *last*'} />);
    expect(screen.getByText('last').tagName).toBe('EM');
    expect(container.querySelector('.chat-md-tail')).toBeNull();
  });

  it('a turn whose chunks keep the page too busy for any timer is still drawn as markdown while it streams', () => {
    // Chunks 10 ms apart, all in one task: no timer can fire between them.
    let clock = 1_000;
    const now = vi.spyOn(performance, 'now').mockImplementation(() => clock);
    try {
      let text = '**Intro**';
      const { rerender } = render(<AgentMarkdown text={text} streaming />);
      const parsedWhileStreaming: string[] = [];
      for (let i = 0; i < 40; i++) {
        clock += 10;
        text += `\n\n- item **${i}**`;
        rerender(<AgentMarkdown text={text} streaming />);
        const strong = Array.from(document.querySelectorAll('strong'), (el) => el.textContent);
        if (strong.length > 1) parsedWhileStreaming.push(strong.at(-1)!);
      }
      expect(parsedWhileStreaming.length).toBeGreaterThan(0);
      // Parsed again and again as the turn grows, never more often than the bound allows.
      expect(new Set(parsedWhileStreaming).size).toBeGreaterThan(1);
      expect(new Set(parsedWhileStreaming).size).toBeLessThanOrEqual(400 / 50);
    } finally {
      now.mockRestore();
    }
  });

  it.each([
    ['https://a.test/x', 'https://a.test/x'],
    ['/p1/t1', '/p1/t1'],
    ['//evil.test/x', ''],
    ['/\\evil.test', ''],
    ['javascript:alert(1)', ''],
    [' javascript:alert(1)', ''],
    ['vbscript:x', ''],
    ['relative/path', ''],
  ])('safeHref(%j) is %j', (href, out) => {
    expect(safeHref(href)).toBe(out);
  });
});

describe('long pieces parsed in the worker', () => {
  // The worker, on this thread: the real parse, answered a task later, as a worker would.
  // `held`: it answers nothing until `release` is called, as a worker still loading its script.
  async function withWorker({ held = false } = {}) {
    const { markdownTree } = await import('../logic/markdownTree');
    const posted: string[] = [];
    const waiting: (() => void)[] = [];
    let loading = held;
    class InlineWorker {
      onmessage: ((e: { data: unknown }) => void) | null = null;
      onerror: (() => void) | null = null;
      postMessage({ id, text }: { id: number; text: string }) {
        posted.push(text);
        const answer = () => setTimeout(() => this.onmessage?.({ data: { id, tree: markdownTree(text) } }), 0);
        if (loading) waiting.push(answer);
        else answer();
      }
      terminate() {}
    }
    const release = () => {
      loading = false;
      for (const answer of waiting.splice(0)) answer();
    };
    vi.stubGlobal('Worker', InlineWorker);
    vi.resetModules();
    const { AgentMarkdown: Fresh } = await import('./AgentMarkdown');
    return { Fresh, posted, release };
  }
  afterEach(() => vi.unstubAllGlobals());

  // Past the length from which a piece goes to the worker, within one piece.
  const LONG = `${HOSTILE}\n\n${'A paragraph the agent wrote about what it found. '.repeat(60)}`;

  it('draws what a parse on the page draws: the same markdown, the same dropped HTML and refused links', async () => {
    const onPage = render(<AgentMarkdown text={LONG} />).container.innerHTML;
    cleanup();
    const { Fresh, posted } = await withWorker();
    const { container } = render(<Fresh text={LONG} />);
    expect(container.querySelector('.chat-md-raw')).not.toBeNull();
    await waitFor(() => expect(container.querySelector('.chat-md-raw')).toBeNull());
    expect(posted).toEqual([LONG]);
    expect(container.innerHTML).toBe(onPage);
    expect(screen.queryByRole('link', { name: 'run me' })).toBeNull();
    expect(container.querySelector('script, img, [onerror]')).toBeNull();
  });

  it('while the text streams the last tree stays with the newer text plain after it, and the whole text is parsed once it ends', async () => {
    const { Fresh, posted } = await withWorker();
    const { container, rerender } = render(<Fresh text={LONG} streaming />);
    await waitFor(() => expect(container.querySelector('.chat-md-raw')).toBeNull());
    rerender(<Fresh text={`${LONG} **more words**`} streaming />);
    expect(screen.getByRole('heading', { name: 'Report' })).toBeTruthy();
    expect(container.querySelector('.chat-md-tail')?.textContent).toContain('**more words**');
    rerender(<Fresh text={`${LONG} **more words**`} />);
    await waitFor(() => expect(container.querySelector('strong')?.textContent).toBe('more words'));
    expect(container.querySelector('.chat-md-tail')).toBeNull();
    expect(posted.at(-1)).toBe(`${LONG} **more words**`);
  });

  it('a turn that grows while the worker is still loading is drawn as markdown here, then by the worker once it answers', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      const { Fresh, posted, release } = await withWorker({ held: true });
      const { container, rerender } = render(<Fresh text="Starting **the survey**" streaming />);
      expect(posted).toEqual(['']);
      let text = LONG;
      for (let i = 0; i < 3; i++) {
        text += `\n\n- item **${i}**`;
        rerender(<Fresh text={text} streaming />);
        act(() => void vi.advanceTimersByTime(1_000));
        expect(container.querySelector('.chat-md-raw')).toBeNull();
        expect(container.querySelector('.chat-md-tail')).toBeNull();
        expect(screen.getByText(String(i)).tagName).toBe('STRONG');
      }
      expect(posted).toEqual(['']);
      act(() => release());
      act(() => void vi.advanceTimersByTime(0));
      text += '\n\n- item **last**';
      rerender(<Fresh text={text} streaming />);
      act(() => void vi.advanceTimersByTime(1_000));
      expect(posted.at(-1)).toBe(text);
      await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
      expect(screen.getByText('last').tagName).toBe('STRONG');
    } finally {
      vi.useRealTimers();
    }
  });
});
