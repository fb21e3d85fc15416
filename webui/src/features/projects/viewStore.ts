// The project the page shows: chosen from the address by the view provider.
import { create } from 'zustand';

export type ViewStatus = 'idle' | 'loading' | 'ready' | 'failed';

interface ViewState {
  projectId: string | null;
  status: ViewStatus;
  set(projectId: string | null, status: ViewStatus): void;
}

export const useViewStore = create<ViewState>()((set) => ({
  projectId: null,
  status: 'idle',
  set: (projectId, status) => set({ projectId, status }),
}));
