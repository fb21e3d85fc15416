// The shell parser for a component: null until it has loaded (or while it cannot load).
import { useEffect, useState } from 'react';
import { loadShellSyntax, type ShellSyntax } from './shellSyntax';

export function useShellSyntax(): ShellSyntax | null {
  const [sx, setSx] = useState<ShellSyntax | null>(null);
  useEffect(() => {
    let live = true;
    loadShellSyntax().then(
      (s) => live && setSx(s),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return sx;
}
