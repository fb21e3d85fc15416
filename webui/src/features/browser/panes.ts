// The native panes client as the panel uses it: open a pane over a placeholder element, show or
// hide it, dispose it, and hand its browser frame to the CDP session.
export interface BrowserFrame {
  element: HTMLElement;
  rpc(method: string, params?: Record<string, unknown>): Promise<unknown>;
  navigate(url: string): Promise<void>;
  go(url: string): void;
  back(): void;
  forward(): void;
  reload(): void;
}

export type PaneEvent =
  | { id: string; kind: 'load'; url: string; done: boolean; nav: number }
  | { id: string; kind: 'url'; url: string }
  | { id: string; kind: 'title'; url: string; title: string }
  | { id: string; kind: 'newTab'; url: string };

export interface PaneHandle {
  frame: BrowserFrame;
  setWanted(flag: boolean): void;
  dispose(): void;
}

export type OpenPane = (element: HTMLElement, paneId: string, startUrl: string, onEvent: (e: PaneEvent) => void) => Promise<PaneHandle>;
