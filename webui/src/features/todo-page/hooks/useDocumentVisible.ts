import { useSyncExternalStore } from 'react';

const subscribe = (fn: () => void) => {
  document.addEventListener('visibilitychange', fn);
  return () => document.removeEventListener('visibilitychange', fn);
};

export const useDocumentVisible = () => useSyncExternalStore(subscribe, () => !document.hidden, () => true);
