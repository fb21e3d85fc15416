// The windows layer as a user meets it: a window's bar docks and closes it, a docked window
// comes back from its tab, and the layout menu pins a grid.
import { afterEach, beforeEach, expect, it } from 'vitest';
import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { useToastStore } from '../../../components/ui/toast';
import { useChatWindowStore } from '../stores/chatWindowStore';
import { initialLayoutState, useWindowLayoutStore } from '../stores/windowLayoutStore';
import { openTodoWindow } from '../openTodoWindow';
import { FloatingWindows } from './FloatingWindows';
import { stubRpc } from '../../../testing/fakeRpc';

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
