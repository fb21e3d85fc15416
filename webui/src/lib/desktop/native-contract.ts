// The contract between the web UI and the desktop application's native side. The native layer
// (platform/) injects `window.__QUELLMOTH_IPC__` into the main window's top frame only, before
// any page script runs; its presence is what makes a page "desktop". Both sides are written
// against this file.
//
// Commands: `invoke(name, args)` calls a native command by its lower-snake-case name with one
// object of named arguments (camelCase keys). It resolves with the command's JSON reply (often
// null) and rejects with the command's error text (a plain string, never an Error object).
// Plugin commands of the platform are named "plugin:<plugin>|<command>", for example
// "plugin:window|minimize"; they are checked against the main window's capability.
//
// Events: `listen(name, handler)` resolves with a listener id once the handler is registered;
// events emitted from then on reach the handler in the order the native side emitted them.
// `unlisten(name, id)` removes it. Event names are lower kebab case ("bridge-output").
//
// Values the native side injects with the global, read without a round trip:
// `os` (operating-system facts), `app` (name, version, identifier), `window` (this window's label).

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface NativeOsInfo {
  platform: string; // "linux"
  family: string; // "unix"
  arch: string; // "x86_64", "aarch64", ...
  version: string; // kernel release
  type: string; // "Linux"
  eol: string; // "\n"
  exeExtension: string; // ""
  hostname: string;
  locale: string | null;
}

export interface NativeIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (e: NativeEvent) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  readonly os: NativeOsInfo;
  readonly app: { name: string; version: string; identifier: string };
  readonly window: { label: string };
}

export const NATIVE_IPC_GLOBAL = '__QUELLMOTH_IPC__';

declare global {
  interface Window {
    __QUELLMOTH_IPC__?: NativeIpc;
  }
}

export function nativeIpc(): NativeIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUELLMOTH_IPC__;
}
