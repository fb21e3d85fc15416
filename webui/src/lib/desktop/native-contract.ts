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
  locale: string | null;
  // No hostname: the capability does not grant it.
}

// A pane's rectangle in the main window, logical pixels.
export interface NativeBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

// The status of a file (times in milliseconds since 1970).
export interface NativeFileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number;
  atime: number;
  birthtime: number | null;
  readonly: boolean;
  mode: number;
}

export interface NativePosition {
  x: number;
  y: number;
}
export interface NativeSize {
  width: number;
  height: number;
}
export interface NativeMonitor {
  name: string | null;
  size: NativeSize;
  position: NativePosition;
  workArea: { position: NativePosition; size: NativeSize };
  scaleFactor: number;
}
export type NativeResizeDirection =
  | 'East'
  | 'North'
  | 'NorthEast'
  | 'NorthWest'
  | 'South'
  | 'SouthEast'
  | 'SouthWest'
  | 'West';

// Every command the native side answers, with its arguments and its JSON reply: exactly the
// names of the native command map (a native test compares the two lists), so a test fake typed
// from it cannot answer what the application does not. The application's own commands come
// first, then the plugins' ("plugin:<plugin>|<command>"), which the main window's capability
// must also grant. `label` of a window command defaults to the calling window.
export interface NativeCommands {
  // The application's own commands.
  get_cli_args: { args: undefined; reply: string[] };
  get_current_working_directory: { args: undefined; reply: string };
  get_env_var: { args: { name: string }; reply: string | null };
  open_devtools: { args: undefined; reply: null };
  open_external_url: { args: { url: string }; reply: null };
  bridge_exec: { args: { args: string[] }; reply: { code: number | null; stdout: string; stderr: string } };
  bridge_spawn: { args: { args: string[] }; reply: number };
  bridge_kill: { args: undefined; reply: null };
  // The native browser's panes.
  browser_create: { args: { id: string; url: string; bounds: NativeBounds; visible: boolean }; reply: null };
  browser_destroy: { args: { id: string }; reply: null };
  browser_place: { args: { id: string; bounds: NativeBounds; visible: boolean }; reply: null };
  browser_navigate: { args: { id: string; url: string; nav: number }; reply: null };
  browser_reload: { args: { id: string }; reply: null };
  browser_history: { args: { id: string; delta: number }; reply: null };
  browser_devtools: { args: { id: string }; reply: null };
  browser_eval: { args: { id: string; expr: string; prelude?: string }; reply: string };
  // A clip in CSS pixels of the viewport, or of the whole document when `full` is set.
  browser_snapshot: { args: { id: string; format?: 'png' | 'jpeg' | null; quality?: number; clip?: unknown; full?: boolean }; reply: string };
  // The panes' own cookie store. The agent's values go through as they came: the native side
  // checks them.
  browser_cookies: {
    args: { id: string; op: 'get' | 'set' | 'delete'; urls?: unknown[]; cookies?: unknown; name?: unknown; url?: unknown; domain?: unknown; path?: unknown };
    reply: NativeCookie[] | null;
  };
  // Application information.
  'plugin:app|version': { args: undefined; reply: string };
  'plugin:app|name': { args: undefined; reply: string };
  // Events: the page global calls these itself from listen() and unlisten().
  'plugin:event|listen': { args: { event: string; handler: number }; reply: number };
  'plugin:event|unlisten': { args: { event: string; eventId: number }; reply: null };
  // The window the web UI draws its own chrome for.
  'plugin:window|minimize': { args: { label?: string } | undefined; reply: null };
  'plugin:window|toggle_maximize': { args: { label?: string } | undefined; reply: null };
  'plugin:window|internal_toggle_maximize': { args: { label?: string } | undefined; reply: null };
  'plugin:window|close': { args: { label?: string } | undefined; reply: null };
  'plugin:window|show': { args: { label?: string } | undefined; reply: null };
  'plugin:window|unminimize': { args: { label?: string } | undefined; reply: null };
  'plugin:window|set_focus': { args: { label?: string } | undefined; reply: null };
  // Both hand the pointer press in progress to the window manager.
  'plugin:window|start_dragging': { args: { label?: string } | undefined; reply: null };
  'plugin:window|start_resize_dragging': { args: { label?: string; value: NativeResizeDirection }; reply: null };
  'plugin:window|is_maximized': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|set_title': { args: { label?: string; value: string }; reply: null };
  // The window's place and size in physical pixels, and the monitors it can be on.
  'plugin:window|outer_position': { args: { label?: string } | undefined; reply: NativePosition };
  'plugin:window|outer_size': { args: { label?: string } | undefined; reply: NativeSize };
  'plugin:window|inner_size': { args: { label?: string } | undefined; reply: NativeSize };
  'plugin:window|available_monitors': { args: { label?: string } | undefined; reply: NativeMonitor[] };
  'plugin:window|primary_monitor': { args: { label?: string } | undefined; reply: NativeMonitor | null };
  'plugin:window|is_visible': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|inner_position': { args: { label?: string } | undefined; reply: NativePosition };
  'plugin:window|current_monitor': { args: { label?: string } | undefined; reply: NativeMonitor | null };
  // The monitor holding a point given in physical pixels, null when none does.
  'plugin:window|monitor_from_point': { args: { label?: string; x: number; y: number }; reply: NativeMonitor | null };
  'plugin:window|cursor_position': { args: { label?: string } | undefined; reply: NativePosition };
  'plugin:window|get_all_windows': { args: undefined; reply: string[] };
  'plugin:window|title': { args: { label?: string } | undefined; reply: string };
  'plugin:window|scale_factor': { args: { label?: string } | undefined; reply: number };
  'plugin:window|theme': { args: { label?: string } | undefined; reply: 'light' | 'dark' | null };
  'plugin:window|is_focused': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_fullscreen': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_minimized': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_decorated': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_resizable': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_closable': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_enabled': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_always_on_top': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_maximizable': { args: { label?: string } | undefined; reply: boolean };
  'plugin:window|is_minimizable': { args: { label?: string } | undefined; reply: boolean };
  // Each window has one web view filling its inner area, labelled like the window.
  'plugin:webview|get_all_webviews': { args: undefined; reply: { label: string; windowLabel: string }[] };
  'plugin:webview|webview_position': { args: { label?: string } | undefined; reply: NativePosition };
  'plugin:webview|webview_size': { args: { label?: string } | undefined; reply: NativeSize };
  // Opens the inspector in builds with developer extras; nothing otherwise.
  'plugin:webview|internal_toggle_devtools': { args: { label?: string } | undefined; reply: null };
  // Path text only: nothing is read from the disk.
  'plugin:path|basename': { args: { path: string; ext?: string }; reply: string };
  'plugin:path|dirname': { args: { path: string }; reply: string };
  'plugin:path|extname': { args: { path: string }; reply: string };
  'plugin:path|is_absolute': { args: { path: string }; reply: boolean };
  'plugin:path|join': { args: { paths: string[] }; reply: string };
  'plugin:path|normalize': { args: { path: string }; reply: string };
  'plugin:path|resolve': { args: { paths: string[] }; reply: string };
  // A base folder (1 to 23, or its name) on this machine, with an optional relative path below it.
  'plugin:path|resolve_directory': { args: { directory: number | string; path?: string | null }; reply: string };
  // The operating system's facts, as the page global has them at start.
  'plugin:os|arch': { args: undefined; reply: string };
  'plugin:os|exe_extension': { args: undefined; reply: string };
  'plugin:os|family': { args: undefined; reply: string };
  'plugin:os|locale': { args: undefined; reply: string | null };
  'plugin:os|os_type': { args: undefined; reply: string };
  'plugin:os|platform': { args: undefined; reply: string };
  'plugin:os|version': { args: undefined; reply: string };
  // Ends the application with that status (8 bits).
  'plugin:process|exit': { args: { code?: number } | undefined; reply: null };
  // Images the page holds by resource id (from read_image): size, pixels, then close.
  'plugin:image|size': { args: { rid: number }; reply: { width: number; height: number } };
  // Four bytes (R, G, B, A) per pixel, rows top to bottom, as base64.
  'plugin:image|rgba': { args: { rid: number }; reply: string };
  'plugin:resources|close': { args: { rid: number }; reply: null };
  // The clipboard; read_image replies the resource id of the image.
  'plugin:clipboard-manager|read_image': { args: undefined; reply: number };
  'plugin:clipboard-manager|read_text': { args: undefined; reply: string };
  // The only way the page writes the clipboard: the web view's own access is off.
  'plugin:clipboard-manager|write_text': { args: { text: string }; reply: null };
  // The bytes of a PNG (or another image file) as base64.
  'plugin:clipboard-manager|write_image': { args: { image: string }; reply: null };
  // Offline listening (English): start replies the session number its "speech-heard" and
  // "speech-ended" events carry, once the microphone plays, or rejects with why it cannot
  // listen; stop ends the running session.
  'plugin:speech|start': { args: { lang?: string }; reply: number };
  'plugin:speech|stop': { args: undefined; reply: null };
  // Only paths dropped onto the window (and what lies below a dropped folder) are readable;
  // any other path is refused with "forbidden path: {path}".
  'plugin:fs|stat': { args: { path: string }; reply: NativeFileInfo };
  // The file's bytes as base64.
  'plugin:fs|read_file': { args: { path: string }; reply: string };
  'plugin:fs|read_text_file': { args: { path: string }; reply: string };
  // A link on the path answers false, never true.
  'plugin:fs|exists': { args: { path: string }; reply: boolean };
  'plugin:fs|lstat': { args: { path: string }; reply: NativeFileInfo };
  'plugin:fs|read_dir': { args: { path: string }; reply: NativeDirEntry[] };
  // Writes stay inside a dropped folder and follow no link on the path; `mode` keeps only the
  // permission bits.
  'plugin:fs|write_file': { args: { path: string; data: string | number[]; options?: NativeWriteOptions }; reply: null };
  'plugin:fs|write_text_file': { args: { path: string; data: string; options?: NativeWriteOptions }; reply: null };
  'plugin:fs|mkdir': { args: { path: string; options?: { recursive?: boolean; mode?: number } }; reply: null };
  'plugin:fs|remove': { args: { path: string; options?: { recursive?: boolean } }; reply: null };
  'plugin:fs|rename': { args: { oldPath: string; newPath: string }; reply: null };
  'plugin:fs|truncate': { args: { path: string; len?: number }; reply: null };
  'plugin:fs|copy_file': { args: { fromPath: string; toPath: string }; reply: null };
  // Only mailto:, tel:, http:// and https:// addresses.
  'plugin:opener|open_url': { args: { url: string }; reply: null };
  // Shows the files in the file manager, or opens the first one's folder where none answers.
  'plugin:opener|reveal_item_in_dir': { args: { paths: string[] }; reply: null };
  // Runs the exit hooks and starts the application anew (without a one-time sign-in link of
  // the original arguments); no reply on success.
  'plugin:process|restart': { args: undefined; reply: never };
  // Updates: a found update is kept on the native side under `rid` until it is installed.
  'plugin:updater|check': { args: Record<string, never>; reply: NativeUpdate | null };
  'plugin:updater|download_and_install': { args: { rid: number }; reply: null };
}

export interface NativeDirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface NativeWriteOptions {
  append?: boolean;
  create?: boolean;
  createNew?: boolean;
  mode?: number;
}

export interface NativeUpdate {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
}

// The download of `plugin:updater|download_and_install`, in order: Started once, Progress per
// piece written, Finished once the whole package is in (its signature is checked after).
export type UpdaterDownloadEvent =
  | { event: 'Started'; contentLength: number | null }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };
export type NativeCommand = keyof NativeCommands;

// The native events the web UI listens to, with their payloads. Positions and sizes are
// physical pixels.
export interface NativeEvents {
  'bridge-output': { generation: number; line: string };
  'bridge-exit': { generation: number; code: number | null };
  'deep-link://new-url': string[];
  // The main window was resized (its inner size) or moved (its outer position).
  'window://resize': { width: number; height: number };
  'window://move': { x: number; y: number };
  // Files dragged from the desktop over the main window: entering (with the paths), moving,
  // leaving without a drop, and dropped (the paths then become readable through plugin:fs).
  'window://drag-enter': { paths: string[]; position: { x: number; y: number } };
  'window://drag-over': { position: { x: number; y: number } };
  'window://drag-drop': { paths: string[]; position: { x: number; y: number } };
  'window://drag-leave': null;
  // The download of an update being installed.
  'updater-download': UpdaterDownloadEvent;
  // The native browser panes' loads, address and title changes, new windows and downloads.
  'native-browser': NativeBrowserPayload;
  // A download of the main view ended (the page's own saves of object URLs): the file in the
  // downloads folder, or no path when it failed.
  'webview://download': { state: 'done' | 'failed'; url: string; path: string | null };
  // Offline listening: the words of the utterance so far, or (final) of one a silence ended;
  // and the end of a session (error null when it was stopped or its source ran out).
  'speech-heard': { session: number; text: string; final: boolean };
  'speech-ended': { session: number; error: string | null };
}

// What the native browser reports: a pane's loads, address and title changes and new-window
// requests (each with the pane's id), and the end of any pane's download (without one).
// A cookie of the panes' store; `expires` is in seconds since the epoch, -1 for the session's.
export interface NativeCookie {
  name: string;
  value: string;
  domain: string;
  path: string;
  expires: number;
  httpOnly: boolean;
  secure: boolean;
  sameSite?: 'Strict' | 'Lax' | 'None';
}

// The server's answer for a document a pane shows; a header sent more than once has its values
// joined by line feeds.
export interface NativeDocumentResponse {
  method: string;
  status: number;
  statusText: string;
  mimeType: string;
  headers: Record<string, string>;
}

export type NativeBrowserPayload =
  | { id: string; kind: 'load'; url: string; done: boolean; nav: number; response?: NativeDocumentResponse }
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

// Marks the part of the page that moves the window: a press on it starts a window drag and a
// double click toggles maximize (the web UI's chrome acts on it; the native side adds nothing).
export const DRAG_REGION_ATTRIBUTE = 'data-quellmoth-drag-region';

declare global {
  interface Window {
    __QUELLMOTH_IPC__?: NativeIpc;
  }
}

export function nativeIpc(): NativeIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUELLMOTH_IPC__;
}
