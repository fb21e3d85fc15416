// The layout's state: the sidebar, the board's starred and archived filters, the project search.
// The view mode and the status filter are persisted UI settings of the board (useUiStore).
import { create } from 'zustand';
import { readStorage, writeStorage } from '../../lib/storage';

const SIDEBAR_KEY = 'layout:sidebarOpen';

function initialSidebarOpen(): boolean {
  const saved = readStorage('local', SIDEBAR_KEY);
  if (saved !== null) return saved === '1';
  return typeof window !== 'undefined' && window.innerWidth > 768;
}

interface LayoutState {
  sidebarOpen: boolean;
  todoListExpanded: boolean;
  starredOnly: boolean;
  showArchivedGroups: boolean;
  searchOpen: boolean;
  searchText: string;
  setSidebarOpen(open: boolean): void;
  set(patch: Partial<Omit<LayoutState, 'set' | 'setSidebarOpen'>>): void;
}

export const useLayoutStore = create<LayoutState>()((set) => ({
  sidebarOpen: initialSidebarOpen(),
  todoListExpanded: true,
  starredOnly: false,
  showArchivedGroups: false,
  searchOpen: false,
  searchText: '',
  setSidebarOpen(open) {
    writeStorage('local', SIDEBAR_KEY, open ? '1' : '0');
    set({ sidebarOpen: open });
  },
  set: (patch) => set(patch),
}));
