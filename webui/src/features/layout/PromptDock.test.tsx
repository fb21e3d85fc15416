// The dock measures itself and publishes its room when it appears, not on each render of the
// board around it: a status change re-renders the board, and a measurement there is a layout of
// the whole page before the change can be drawn.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { initialLayoutState, useWindowLayoutStore } from '../../entities/windows';
import { PromptDock } from './PromptDock';

const rect = { top: 680, bottom: 776, left: 0, right: 600, width: 600, height: 96, x: 0, y: 680, toJSON: () => ({}) };

beforeEach(() => {
  useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1280, height: 800 }, safeTop: 32 });
  window.innerHeight = 800;
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(() => rect);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const Board = ({ text }: { text: string | null }) => (
  <div className="board">
    <PromptDock>{text === null ? null : <textarea aria-label="Prompt" defaultValue={text} />}</PromptDock>
  </div>
);

it('keeps its reserve and its published room across renders with new content, and gives them back when it goes', () => {
  const { rerender } = render(<Board text="a" />);
  expect(useWindowLayoutStore.getState().composerReserve).toBe(120);
  const root = document.documentElement.style;
  expect(root.getPropertyValue('--board-dock-bottom')).not.toBe('');

  const measured = vi.mocked(Element.prototype.getBoundingClientRect).mock.calls.length;
  const reserves: number[] = [];
  const stop = useWindowLayoutStore.subscribe((s, prev) => {
    if (s.composerReserve !== prev.composerReserve) reserves.push(s.composerReserve);
  });
  const removed = vi.spyOn(root, 'removeProperty');
  for (const text of ['b', 'c', 'd']) rerender(<Board text={text} />);
  expect(vi.mocked(Element.prototype.getBoundingClientRect).mock.calls.length).toBe(measured);
  expect(reserves).toEqual([]);
  expect(removed).not.toHaveBeenCalled();

  rerender(<Board text={null} />);
  stop();
  expect(useWindowLayoutStore.getState().composerReserve).toBe(0);
  expect(root.getPropertyValue('--board-dock-bottom')).toBe('');
});
