// The web UI's one door to the native side: every command and event of the contract
// (native-contract.ts), typed from it, over the IPC global the desktop application injects.
// Code outside lib/desktop reaches the native side only through this file (the import checker
// holds it to that). Commands reject with the native side's error text.
import { createLogger } from '../logger';
import { nativeIpc, type NativeCommand, type NativeCommands, type NativeEvent, type NativeEventName, type NativeEvents, type NativeIpc, type NativeOsInfo } from './native-contract';

export type {
  NativeBounds,
  NativeBrowserPayload,
  NativeCommand,
  NativeCookie,
  NativeDocumentResponse,
  NativeEvent,
  NativeEventName,
  NativeEvents,
  NativeOsInfo,
  NativeResizeDirection,
  NativeUpdate,
  UpdaterDownloadEvent,
} from './native-contract';
export { DRAG_REGION_ATTRIBUTE } from './native-contract';

const log = createLogger('desktop');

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

// A command whose failure the caller does not see: logged, and null instead.
export async function invokeOrNull<K extends NativeCommand>(cmd: K, args?: CommandArgs<K>): Promise<CommandReply<K> | null> {
  try {
    return await invoke(cmd, args);
  } catch (e) {
    log.error(`invoke("${cmd}") failed:`, e);
    return null;
  }
}

export type UnlistenFn = () => void;

// Registers a handler for a native event; resolves once the native side has it, with a function
// that removes it again.
export async function listen<E extends NativeEventName>(event: E, handler: (e: NativeEvent<NativeEvents[E]>) => void): Promise<UnlistenFn> {
  const ipc = requireIpc(event);
  const id = await ipc.listen(event, handler as (e: NativeEvent) => void);
  return () => {
    void ipc.unlisten(event, id).catch(() => undefined);
  };
}

export function currentWindowLabel(): string {
  return nativeIpc()?.window.label ?? 'main';
}

// The operating system's facts the native side injected with the global; null outside the
// desktop application.
export function nativeOs(): NativeOsInfo | null {
  return nativeIpc()?.os ?? null;
}
