// The windows layer as a user meets it: a window's bar docks and closes it, a docked window
// comes back from its tab, and the layout menu pins a grid.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { useToastStore } from '../../../components/ui/toast';
import { useChatWindowStore, initialLayoutState, useWindowLayoutStore } from '../../../entities/windows';
import { openTodoWindow } from '../openTodoWindow';
import { FloatingWindows } from './FloatingWindows';
import { stubRpc } from '../../../testing/fakeRpc';
import { registerNavigator, useWorkspaceStore } from '../../../entities/workspace';

const todo = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

beforeEach(() => {
  sessionStorage.clear();
  useToastStore.setState({ notices: [] });
  useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, closed: [] });
  useWindowLayoutStore.setState({ ...initialLayoutState(), viewport: { width: 1600, height: 900 } });
});
afterEach(cleanup);

it('docks a window to a tab and brings it back; a full pinned grid refuses it with the notice', async () => {
  renderWithProviders(<FloatingWindows />);
  act(() => void openTodoWindow(todo(1), { title: 'Write the notes' }));
  act(() => void openTodoWindow(todo(2), { title: 'Ship the build' }));
  const notes = await screen.findByRole('dialog', { name: 'Write the notes' });
  fireEvent.click(within(notes).getByRole('button', { name: 'Dock Write the notes' }));
  expect(screen.queryByRole('dialog', { name: 'Write the notes' })).toBeNull();

  await userEvent.click(screen.getByRole('button', { name: 'Window layout: Auto' }));
  await userEvent.click(await screen.findByRole('menuitemradio', { name: '2×1' }));
  act(() => void openTodoWindow(todo(3), { title: 'Third' }));
  fireEvent.click(screen.getByRole('button', { name: 'Show Write the notes' }));
  expect(useToastStore.getState().notices.map((n) => n.title)).toEqual(['No free window slot']);

  fireEvent.click(within(screen.getByRole('dialog', { name: 'Third' })).getByRole('button', { name: 'Close Third' }));
  fireEvent.click(screen.getByRole('button', { name: 'Show Write the notes' }));
  expect(await screen.findByRole('dialog', { name: 'Write the notes' })).toBeTruthy();
  expect(useWindowLayoutStore.getState().grid).toEqual({ cols: 2, rows: 1 });
});

it('detaches a window from its bar and attaches it again', () => {
  renderWithProviders(<FloatingWindows />);
  act(() => void openTodoWindow(todo(1), { title: 'Notes' }));
  fireEvent.click(screen.getByRole('button', { name: 'Detach Notes' }));
  expect(useWindowLayoutStore.getState().windows[0]!.size).toBeDefined();
  fireEvent.click(screen.getByRole('button', { name: 'Attach Notes to the grid' }));
  expect(useWindowLayoutStore.getState().windows[0]!.size).toBeUndefined();
});

it('names a window opened without a title after its todo, in its bar and on its tab', async () => {
  stubRpc({ 'todo.get': () => ({ id: todo(7), content: 'Book the venue', status: 'READY', messages: [] }) });
  renderWithProviders(<FloatingWindows />);
  // How an agent opens one: by reference, with nothing cached and no title.
  act(() => void openTodoWindow(todo(7), { quiet: true, title: '' }));
  const win = await screen.findByRole('dialog', { name: 'Book the venue' });
  fireEvent.click(within(win).getByRole('button', { name: 'Dock Book the venue' }));
  expect(screen.getByRole('button', { name: 'Show Book the venue' })).toBeTruthy();
  expect(screen.queryByText('Untitled Todo')).toBeNull();
});

it('a todo shown over the board covers the windows; opening a window from it goes to the composer', () => {
  const go = vi.fn();
  registerNavigator(go);
  renderWithProviders(<FloatingWindows />);
  act(() => void openTodoWindow(todo(1), { title: 'Notes' }));
  expect(screen.getByRole('dialog', { name: 'Notes' })).toBeTruthy();
  act(() => useWorkspaceStore.setState({ activeTodoId: todo(2), activePage: null }));
  // Still open beneath the todo, not drawn over it.
  expect(screen.queryByRole('dialog', { name: 'Notes' })).toBeNull();
  expect(useChatWindowStore.getState().chats.map((c) => c.ref)).toEqual([todo(1)]);
  act(() => void openTodoWindow(todo(3), { title: 'Third' }));
  expect(go).toHaveBeenCalledWith('/new', false);
  act(() => useWorkspaceStore.setState({ activeTodoId: null, activePage: 'new' }));
  expect(screen.getByRole('dialog', { name: 'Notes' })).toBeTruthy();
  expect(screen.getByRole('dialog', { name: 'Third' })).toBeTruthy();
  registerNavigator(null);
});

it('dragging or resizing a window selects nothing on the page', () => {
  renderWithProviders(
    <>
      <p>Text of the board</p>
      <FloatingWindows />
    </>,
  );
  act(() => void openTodoWindow(todo(1), { title: 'Notes', detached: true }));
  const text = screen.getByText('Text of the board');
  window.getSelection()!.selectAllChildren(text);
  const bar = screen.getByRole('dialog', { name: 'Notes' }).querySelector('.floating-window-bar')!;
  fireEvent.pointerDown(bar, { button: 0, clientX: 300, clientY: 300, pointerId: 1 });
  expect(window.getSelection()!.toString()).toBe('');
  expect(document.documentElement.classList.contains('window-dragging')).toBe(true);
  fireEvent.pointerMove(bar, { clientX: 340, clientY: 320, pointerId: 1 });
  fireEvent.pointerUp(bar, { pointerId: 1 });
  expect(document.documentElement.classList.contains('window-dragging')).toBe(false);
  const grip = document.querySelector('.floating-window-resize')!;
  fireEvent.pointerDown(grip, { button: 0, clientX: 500, clientY: 500 });
  expect(document.documentElement.classList.contains('window-dragging')).toBe(true);
  fireEvent.pointerUp(window);
  expect(document.documentElement.classList.contains('window-dragging')).toBe(false);
});
