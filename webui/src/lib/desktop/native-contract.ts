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

// The native commands the web UI calls: arguments and the JSON reply of each.
export interface NativeCommands {
  get_cli_args: { args: undefined; reply: string[] };
  get_current_working_directory: { args: undefined; reply: string };
  get_env_var: { args: { name: string }; reply: string | null };
  open_devtools: { args: undefined; reply: null };
  open_external_url: { args: { url: string }; reply: null };
  bridge_exec: { args: { args: string[] }; reply: { code: number | null; stdout: string; stderr: string } };
  bridge_spawn: { args: { args: string[] }; reply: number };
  bridge_kill: { args: undefined; reply: null };
  'plugin:window|set_title': { args: { label: string; value: string }; reply: null };
  'plugin:app|version': { args: undefined; reply: string };
  // The native browser panes: child web views over the main window (features/browser).
  browser_create: { args: { id: string; url: string; bounds: PaneBounds; visible: boolean }; reply: null };
  browser_place: { args: { id: string; bounds: PaneBounds; visible: boolean }; reply: null };
  browser_navigate: { args: { id: string; url: string; nav: number }; reply: null };
  browser_history: { args: { id: string; delta: number }; reply: null };
  browser_reload: { args: { id: string }; reply: null };
  browser_destroy: { args: { id: string }; reply: null };
  // The reply is the page's whole answer as JSON text: {ok, v} or {ok: false, e}.
  browser_eval: { args: { id: string; expr: string; prelude?: string }; reply: string };
  // Base64 of the PNG (or JPEG) image.
  browser_snapshot: { args: { id: string; format?: unknown; quality?: unknown }; reply: string };
  // Shows a file in its folder (the downloads' "Show in folder").
  'plugin:opener|reveal_item_in_dir': { args: { paths: string[] }; reply: null };
}
export type NativeCommand = keyof NativeCommands;

// The native events the web UI listens to, with their payloads.
export interface NativeEvents {
  'bridge-output': { generation: number; line: string };
  'bridge-exit': { generation: number; code: number | null };
  'deep-link://new-url': string[];
  'native-browser': NativeBrowserPayload;
}

// A pane's rectangle in the main window's viewport, in CSS pixels.
export interface PaneBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

// What the native browser reports: a pane's loads, address and title changes and new-window
// requests (each with the pane's id), and the end of any pane's download (without one).
export type NativeBrowserPayload =
  | { id: string; kind: 'load'; url: string; done: boolean; nav: number }
  | { id: string; kind: 'url'; url: string }
  | { id: string; kind: 'title'; title: string; url: string }
  | { id: string; kind: 'newTab'; url: string }
  | { kind: 'download'; state: 'done' | 'failed'; url: string; path: string | null };
export type NativeEventName = keyof NativeEvents;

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
