// Session storage for the persisted window stores, with storage errors swallowed: both stores
// live per browser tab.
import type { StateStorage } from 'zustand/middleware';
import { readStorage, removeStorage, writeStorage } from '../../../lib/storage';

export const tabStorage: StateStorage = {
  getItem: (k) => readStorage('session', k),
  setItem: (k, v) => writeStorage('session', k, v),
  removeItem: (k) => removeStorage('session', k),
};
