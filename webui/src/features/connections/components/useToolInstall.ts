// Installing or updating a tool from its card: the step the card started, the operation the
// machine runs (which may have started elsewhere) and why the last one failed.
import { useState } from 'react';
import { runToolOp, useToolOp, type ToolEntry, type ToolOperation, type ToolStatus } from '../../../entities/tools';
import { errorText } from '../../../lib/errors';
import type { PanelMachine } from '../../../entities/connections';

export interface ToolInstall {
  // What this card started and waits for.
  op: 'install' | 'update' | null;
  error: string | null;
  // The tool's operation on the machine, from whichever screen it started.
  running: ToolOperation | null;
  working: boolean;
  run(kind: 'install' | 'update'): Promise<void>;
}

// `check` reads the tool again once the operation is done; `signInAfter` opens the sign-in of a
// tool just installed that wants one.
export function useToolInstall(machine: PanelMachine, toolKey: string, entry: ToolEntry, check: () => Promise<ToolStatus | null>, signInAfter: () => void): ToolInstall {
  const [op, setOp] = useState<'install' | 'update' | null>(null);
  const [error, setError] = useState<string | null>(null);
  const running = useToolOp(machine.id, toolKey);

  const run = async (kind: 'install' | 'update') => {
    setOp(kind);
    setError(null);
    try {
      const result = await runToolOp(machine, toolKey, kind);
      if (result === false) throw new Error(`Another operation on ${entry.label} is still running.`);
      if (result.status === 'error') throw new Error(result.error ?? `${entry.label} could not be installed.`);
      const s = await check();
      if (kind === 'install' && entry.loginCmd && s?.installed !== false && !s?.authenticated) signInAfter();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setOp(null);
    }
  };

  return { op, error, running, working: op !== null || running?.status === 'installing', run };
}
