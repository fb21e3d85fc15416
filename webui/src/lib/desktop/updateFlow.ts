// The states an update goes through on screen, shared by the update toast and the error screen:
// checking, none, available, installing (with the percentage), restarting, failed. A second
// install while one runs does nothing.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { errorText } from '../errors';
import { checkForUpdate, downloadAndInstall, restartAfterPaint, type UpdateInfo } from './updater';

export type UpdateFlowState =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'none' }
  | { phase: 'available'; update: UpdateInfo }
  | { phase: 'installing'; update: UpdateInfo; percent: number }
  | { phase: 'restarting'; update: UpdateInfo }
  | { phase: 'failed'; update: UpdateInfo; message: string };

export interface UpdateFlow {
  store: StoreApi<UpdateFlowState>;
  // Resolves with the update found, or null (none, or the check failed: then rejects).
  check(): Promise<UpdateInfo | null>;
  // Resolves once the restart was asked for; rejects with the failure (the state is "failed").
  install(): Promise<void>;
}

export function createUpdateFlow(): UpdateFlow {
  const store = createStore<UpdateFlowState>()(() => ({ phase: 'idle' }));
  const set = (s: UpdateFlowState) => store.setState(s, true);
  return {
    store,
    async check() {
      set({ phase: 'checking' });
      try {
        const update = await checkForUpdate();
        set(update ? { phase: 'available', update } : { phase: 'none' });
        return update;
      } catch (e) {
        set({ phase: 'none' });
        throw e;
      }
    },
    async install() {
      const s = store.getState();
      if (s.phase !== 'available' && s.phase !== 'failed') return;
      const { update } = s;
      set({ phase: 'installing', update, percent: 0 });
      try {
        await downloadAndInstall(update, (percent) => {
          if (store.getState().phase === 'installing') set({ phase: 'installing', update, percent });
        });
        set({ phase: 'restarting', update });
        await restartAfterPaint();
      } catch (e) {
        set({ phase: 'failed', update, message: errorText(e) });
        throw e;
      }
    },
  };
}
