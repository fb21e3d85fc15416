// The project the page shows: chosen from the address by the view provider.
import { create } from 'zustand';

export type ViewStatus = 'idle' | 'loading' | 'ready' | 'failed';

interface ViewState {
  projectId: string | null;
  status: ViewStatus;
  // Why the project failed to load, while `status` is "failed".
  error: unknown;
  // Counts the user's retries: each one loads the shown project again.
  attempt: number;
  set(projectId: string | null, status: ViewStatus, error?: unknown): void;
  retry(): void;
}

export const useViewStore = create<ViewState>()((set) => ({
  projectId: null,
  status: 'idle',
  error: null,
  attempt: 0,
  set: (projectId, status, error = null) => set({ projectId, status, error }),
  retry: () => set((s) => ({ attempt: s.attempt + 1 })),
}));
