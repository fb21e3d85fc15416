// The shell reader for a component: null until it has loaded (or while it cannot load).
import { useEffect, useState } from 'react';
import { loadShellReader, type ShellReader } from './shellReader';

export function useShellReader(): ShellReader | null {
  const [reader, setReader] = useState<ShellReader | null>(null);
  useEffect(() => {
    let live = true;
    loadShellReader().then(
      (r) => live && setReader(r),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return reader;
}
