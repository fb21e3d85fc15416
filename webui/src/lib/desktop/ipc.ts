// The web UI's one door to the native side: the IPC global the desktop application injects
// (see native-contract.ts). Commands reject with the native side's error text.
import { nativeIpc, type NativeEvent, type NativeIpc } from './native-contract';

export class NotDesktopError extends Error {
  constructor(cmd: string) {
    super(`"${cmd}" needs the desktop application`);
  }
}

function requireIpc(what: string): NativeIpc {
  const ipc = nativeIpc();
  if (!ipc) throw new NotDesktopError(what);
  return ipc;
}

export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return requireIpc(cmd).invoke(cmd, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}

export type UnlistenFn = () => void;

// Registers a handler for a native event; resolves once the native side has it, with a function
// that removes it again.
export async function listen<T>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  const ipc = requireIpc(event);
  const id = await ipc.listen(event, handler as (e: NativeEvent) => void);
  return () => {
    void ipc.unlisten(event, id).catch(() => undefined);
  };
}

export function currentWindowLabel(): string {
  return nativeIpc()?.window.label ?? 'main';
}
