// The newest version the package registry has of a tool installed through npm or bun; null
// until it answers, and for tools installed another way.
import { useEffect, useState } from 'react';
import type { ToolEntry } from '../../../entities/tools';
import { npmLatest } from '../logic/npmLatest';

export function useLatestVersion(entry: ToolEntry): string | null {
  const [latest, setLatest] = useState<string | null>(null);
  const pkg = entry.installer === 'npm' || entry.installer === 'bun' ? entry.pkg : undefined;
  useEffect(() => {
    if (!pkg) return;
    let live = true;
    void npmLatest(pkg).then((v) => live && setLatest(v));
    return () => {
      live = false;
    };
  }, [pkg]);
  return latest;
}
