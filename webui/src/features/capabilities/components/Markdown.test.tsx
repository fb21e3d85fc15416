// Agent text drawn as markdown: structure comes through, markup and script links do not.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { FIRST_SLICE_CHARS } from '../../../components/sliced/SlicedBlocks';
import { registerNavigator } from '../../../entities/workspace';
import { Markdown, SlicedPre } from './Markdown';

afterEach(() => {
  cleanup();
  registerNavigator(null);
});

it('draws headings, lists, code and emphasis; raw HTML stays text', () => {
  const { container } = render(<Markdown text={'# Title\n\n- one **bold**\n- `code`\n\n<b onclick="x()">not bold</b>\n\n```\n<script>1</script>\n```'} />);
  expect(screen.getByRole('heading', { name: 'Title' })).toBeTruthy();
  expect(screen.getAllByRole('listitem')).toHaveLength(2);
  expect(screen.getByText('bold').tagName).toBe('STRONG');
  expect(container.querySelector('b, script')).toBeNull();
  expect(screen.getByText('<b onclick="x()">not bold</b>')).toBeTruthy();
  expect(screen.getByText('<script>1</script>').tagName).toBe('CODE');
});

it.each([
  ['[home](/t/0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d)', '/t/0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d'],
  ['[x](javascript:alert(1))', null],
  ['[x](//evil.example)', null],
])('the link %s navigates to %j', (text, path) => {
  const go = vi.fn();
  registerNavigator(go);
  render(<Markdown text={text} />);
  fireEvent.click(screen.getByRole('link'));
  if (path) expect(go).toHaveBeenCalledWith(path, false);
  else expect(go).not.toHaveBeenCalled();
});

describe('a long panel', () => {
  // About 300 kB (the bench draws 1.5 MB in a browser): sections with headings and long lists,
  // one paragraph of 100 kB and a code block of 100 kB, so every kind of block is cut.
  const section = (i: number) => `## Section ${i}\n\n${Array.from({ length: 40 }, (_, j) => `- item ${i}.${j} with **bold** text`).join('\n')}\n\nSome *prose* for ${i}. `.repeat(3);
  const longPara = Array.from({ length: 15_000 }, (_, i) => `w${i}`).join(' ');
  const longCode = Array.from({ length: 10_000 }, (_, i) => `line ${i};`).join('\n');
  const big = `${Array.from({ length: 60 }, (_, i) => section(i)).join('\n\n')}\n\n${longPara}\n\n\`\`\`\n${longCode}\n\`\`\`\n`;
  const flat = (t: string) => t.replace(/\s+/g, '');

  it('is drawn a slice at a time, then whole, in order and without a gap', async () => {
    expect(big.length).toBeGreaterThan(300_000);
    let done = 0;
    const { container } = render(<Markdown text={big} onDone={() => done++} />);
    // The first render holds one slice, not the whole text.
    expect(container.textContent!.length).toBeLessThan(FIRST_SLICE_CHARS * 2);
    expect(done).toBe(0);
    await waitFor(() => expect(done).toBe(1), { timeout: 60_000, interval: 50 });
    const root = container.querySelector('.markdown')!;
    expect(root.querySelectorAll('h4')).toHaveLength(60);
    // Every list item, the long paragraph's words and the code's lines, once each and in order.
    expect(root.querySelectorAll('li')).toHaveLength(60 * 3 * 40);
    const paras = [...root.querySelectorAll('p')].filter((p) => p.textContent!.startsWith('w') || p.classList.contains('markdown-continued'));
    expect(paras.length).toBeGreaterThan(1);
    expect(paras.map((p) => p.textContent).join(' ')).toBe(longPara);
    const pres = [...root.querySelectorAll('pre')];
    expect(pres.length).toBeGreaterThan(1);
    expect(pres.slice(1).every((p) => p.classList.contains('markdown-continued'))).toBe(true);
    expect(pres.map((p) => p.textContent).join('')).toBe(longCode);
    expect(flat(root.textContent!).length).toBeGreaterThan(flat(longPara + longCode).length);
  }, 90_000);

  it('new content while slicing starts over with nothing of the old', async () => {
    const { container, rerender } = render(<Markdown text={big} />);
    rerender(<Markdown text={'# Fresh\n\nonly this'} />);
    expect(screen.getByRole('heading', { name: 'Fresh' })).toBeTruthy();
    // Later slices of the old text never arrive.
    await new Promise((r) => setTimeout(r, 50));
    expect(container.querySelector('.markdown')!.textContent).toBe('Freshonly this');
  });

  it('data in the panel is drawn in slices too, the whole of it in the end', async () => {
    const text = JSON.stringify({ rows: Array.from({ length: 5_000 }, (_, i) => ({ i, name: `row ${i}` })) }, null, 2);
    const { container } = render(<SlicedPre text={text} />);
    expect(container.textContent!.length).toBeLessThan(FIRST_SLICE_CHARS * 2);
    await waitFor(() => expect(container.querySelector('pre')!.textContent).toBe(text), { timeout: 60_000, interval: 50 });
  }, 90_000);
});
