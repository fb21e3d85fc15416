// The web UI's one door to the native side: the IPC global the desktop application injects
// (see native-contract.ts). Commands reject with the native side's error text.
import { nativeIpc, type NativeCommand, type NativeCommands, type NativeEvent, type NativeIpc } from './native-contract';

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

export type CommandArgs<K extends NativeCommand> = NativeCommands[K]['args'];
export type CommandReply<K extends NativeCommand> = NativeCommands[K]['reply'];

// Only the commands of the contract can be called: the names the native side answers.
export function invoke<K extends NativeCommand>(cmd: K, args?: CommandArgs<K>): Promise<CommandReply<K>> {
  try {
    return requireIpc(cmd).invoke(cmd, args as Record<string, unknown> | undefined) as Promise<CommandReply<K>>;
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
