// The browser frame: how the todo browser's panel and its CDP server use one tab's page.
import type { NativeBrowserPayload } from '../../../lib/desktop/ipc';

// The events of one pane, as they reach the callback given when it was opened.
export type PaneEvent = Exclude<NativeBrowserPayload, { kind: 'download' }>;
// The end of a download of any pane.
export type DownloadEvent = Extract<NativeBrowserPayload, { kind: 'download' }>;

export type CdpParams = Record<string, unknown>;

export interface BrowserFrame {
  // The placeholder the page is shown over.
  readonly element: HTMLElement;
  // Runs one CDP method in the page and resolves with its result.
  rpc(method: string, params?: CdpParams): Promise<unknown>;
  // Resolves once the native side has started the navigation; rejects with its error.
  navigate(url: string): Promise<void>;
  // The same without an answer: errors are only logged, as for the history steps and reload.
  go(url: string): void;
  back(): void;
  forward(): void;
  reload(): void;
  // Slots the web build's proxied frames use; a native pane leaves them empty.
  readonly hooks: { init: unknown; fetch: unknown; error: unknown };
}

export interface NativePane {
  readonly frame: BrowserFrame;
  // Whether the panel wants the pane shown: its tab is active and the panel is on screen.
  setWanted(flag: boolean): void;
  dispose(): void;
}
