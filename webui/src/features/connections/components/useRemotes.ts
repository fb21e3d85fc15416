// The machine's rclone remotes, read by a command, with the account behind each where its
// provider can name it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { runCommand, useMachineIdentity } from '../../../lib/device';
import { machineTools, rescanTools, setMachineTools, type ToolMachine } from '../../../entities/tools';
import { accountOf, LIST_REMOTES_CMD, LIST_REMOTES_MS, parseRemotes, rcloneStatus, USER_INFO_MS, userInfoCommand, type RcloneProvider, type Remote } from '../logic/rclone';
import { errorText } from '../../../lib/errors';

export interface RemotesState {
  status: 'loading' | 'ready' | 'missing' | 'error';
  remotes: Remote[];
  accounts: Record<string, string>;
  error: string | null;
  reload(): Promise<void>;
  // After a connect or disconnect: the list again, and the machine's tools scanned again.
  refreshAll(): Promise<void>;
}

export function useRemotes(machine: ToolMachine, providers: readonly RcloneProvider[]): RemotesState {
  const [state, setState] = useState<Omit<RemotesState, 'reload' | 'refreshAll'>>({ status: 'loading', remotes: [], accounts: {}, error: null });
  const generation = useRef(0);
  const target = useMachineIdentity(machine);

  const reload = useCallback(async () => {
    const mine = ++generation.current;
    setState((s) => ({ ...s, status: s.status === 'ready' ? 'ready' : 'loading', error: null }));
    try {
      const r = await runCommand(target, LIST_REMOTES_CMD, { timeoutMs: LIST_REMOTES_MS });
      if (mine !== generation.current) return;
      if (r.exitCode === 127) return setState({ status: 'missing', remotes: [], accounts: {}, error: null });
      const remotes = parseRemotes(r.stdout, providers);
      setState((s) => ({ status: 'ready', remotes, accounts: s.accounts, error: null }));
      // What the list says is the machine's rclone state until its next scan.
      const tools = machineTools(target) ?? {};
      setMachineTools(target, { ...tools, rclone: { ...tools.rclone, ...rcloneStatus(remotes) } });
      for (const remote of remotes) {
        const cmd = userInfoCommand(remote.provider, remote.name);
        if (!cmd) continue;
        void runCommand(target, cmd, { timeoutMs: USER_INFO_MS })
          .then((out) => {
            const account = accountOf(out.stdout);
            if (account && mine === generation.current) setState((s) => ({ ...s, accounts: { ...s.accounts, [remote.name]: account } }));
          })
          .catch(() => {});
      }
    } catch (e) {
      if (mine === generation.current) setState((s) => ({ ...s, status: 'error', error: errorText(e) }));
    }
  }, [target, providers]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const refreshAll = useCallback(async () => {
    await reload();
    await rescanTools(machine).catch(() => {});
  }, [reload, machine]);

  return { ...state, reload, refreshAll };
}
