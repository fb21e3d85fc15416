// Virtual desktops over the one window list: each desktop keeps its own windows, a peek travels
// with its windows, closing a desktop loses none, and the group is offered as the mode says.
import { beforeEach, describe, expect, it } from 'vitest';
import { useChatWindowStore, useDesktopStore, nextDesktopName, usePreviewControls } from '../../entities/windows';
import { desktopsOffered } from './components/DesktopChoices';

const todo = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const chats = () => useChatWindowStore.getState();
const desks = () => useDesktopStore.getState();
const shown = () => chats().chats.map((c) => `${c.ref}${c.docked ? ' (docked)' : ''}`);

beforeEach(() => {
  sessionStorage.clear();
  useChatWindowStore.setState({ chats: [], newTodos: [], focusedWindowId: null, highlightedTodoId: null, previousTodoId: null, closed: [] });
  useDesktopStore.setState({ desktops: [{ id: 'desktop-1', name: 'Desktop 1' }], activeId: 'desktop-1', waiting: {} });
  usePreviewControls.setState({ parked: false, parkedRefs: [], selecting: false, selected: [] });
});

describe('virtual desktops', () => {
  it('a new desktop starts empty; switching back brings each desktop its own windows, new-todo windows included', () => {
    chats().open(todo(1), 'p', 'One');
    const popup = chats().addNewTodo('p');
    const second = desks().addDesktop();
    expect(desks().desktops.map((d) => d.name)).toEqual(['Desktop 1', 'Desktop 2']);
    expect(desks().activeId).toBe(second);
    expect(chats().chats).toEqual([]);
    expect(chats().newTodos).toEqual([]);
    chats().open(todo(2), 'p', 'Two');
    desks().switchTo('desktop-1');
    expect(shown()).toEqual([todo(1)]);
    expect(chats().newTodos.map((n) => n.id)).toEqual([popup]);
    desks().switchTo(second);
    expect(shown()).toEqual([todo(2)]);
    expect(chats().newTodos).toEqual([]);
    // Switching to the shown desktop or to one that does not exist changes nothing.
    desks().switchTo(second);
    desks().switchTo('desktop-gone');
    expect(shown()).toEqual([todo(2)]);
  });

  it('a peek in progress ends before the switch, so its windows come back open, not parked', () => {
    chats().open(todo(1), 'p', 'One');
    usePreviewControls.getState().park();
    expect(shown()).toEqual([`${todo(1)} (docked)`]);
    desks().addDesktop();
    expect(usePreviewControls.getState().parked).toBe(false);
    desks().switchTo('desktop-1');
    expect(shown()).toEqual([todo(1)]);
  });

  it('closing a desktop, shown or not, hands its windows to the desktop shown next', () => {
    chats().open(todo(1), 'p', 'One');
    const second = desks().addDesktop();
    chats().open(todo(2), 'p', 'Two');
    chats().open(todo(1), 'p', 'One');
    const third = desks().addDesktop();
    chats().open(todo(3), 'p', 'Three');
    desks().removeDesktop(second);
    expect(desks().activeId).toBe(third);
    expect(shown()).toEqual([todo(3), todo(2), todo(1)]);
    // The shown one: the next to its left takes over, without doubling a window both had.
    desks().removeDesktop(third);
    expect(desks().desktops.map((d) => d.id)).toEqual(['desktop-1']);
    expect(desks().activeId).toBe('desktop-1');
    expect(shown()).toEqual([todo(1), todo(3), todo(2)]);
    // The last desktop stays.
    desks().removeDesktop('desktop-1');
    expect(desks().desktops).toHaveLength(1);
  });

  it('names take the lowest free number', () => {
    expect(nextDesktopName([{ id: 'a', name: 'Desktop 1' }, { id: 'c', name: 'Desktop 3' }])).toBe('Desktop 2');
    expect(nextDesktopName([])).toBe('Desktop 1');
  });

  it.each([
    ['always', 1, true, true],
    ['auto', 1, false, true],
    ['auto', 1, true, false],
    ['off', 1, false, false],
    ['off', 2, true, true],
    ['auto', 3, true, true],
  ] as const)('mode %s with %i desktop(s), phone %s: offered %s', (mode, count, phone, offered) => {
    expect(desktopsOffered(mode, count, phone)).toBe(offered);
  });
});

describe('parking aside', () => {
  it('parks only shown windows and only when nothing is parked yet', () => {
    expect(usePreviewControls.getState().parkAside()).toBe(false);
    chats().addNewTodo('p');
    expect(usePreviewControls.getState().parkAside()).toBe(true);
    expect(usePreviewControls.getState().parked).toBe(true);
    expect(usePreviewControls.getState().parkAside()).toBe(false);
  });
});
