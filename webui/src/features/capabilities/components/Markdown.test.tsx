// Agent text drawn as markdown: structure comes through, markup and script links do not.
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { registerNavigator } from '../../workspace';
import { Markdown } from './Markdown';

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
