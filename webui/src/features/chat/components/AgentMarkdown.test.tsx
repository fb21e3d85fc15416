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

  it('a long text is plain text until a piece comes near the view, then that piece is markdown', () => {
    const seen: { fire(els: Element[]): void; observed: Element[] }[] = [];
    class FakeObserver {
      observed: Element[] = [];
      constructor(private readonly cb: IntersectionObserverCallback) {
        seen.push(this);
      }
      observe(el: Element) {
        this.observed.push(el);
      }
      disconnect() {}
      fire(els: Element[]) {
        act(() => this.cb(els.map((target) => ({ target, isIntersecting: true }) as IntersectionObserverEntry), this as unknown as IntersectionObserver));
      }
    }
    vi.stubGlobal('IntersectionObserver', FakeObserver);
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
