// What the tabs store and the panel need of a todo's CDP session, and what the session asks of
// the store back. The session itself is the CDP server's module, loaded when first needed.
import type { BrowserFrame } from '../panes';

export interface BrowserTab {
  id: string;
  url: string;
  title?: string;
}

export interface CdpCallbacks {
  onToken(token: string | null, resourceId: string | null): void;
  onTabUrl(tabId: string, url: string, title?: string): void;
  wakeTab(tabId: string): void;
  openTab(url: string): string;
  closeTab(tabId: string): void;
  activateTab(tabId: string): void;
  tabs(): BrowserTab[];
  activeTabId(): string;
}

export interface CdpSession {
  close(): void;
  setFrame(tabId: string, frame: BrowserFrame | null): void;
  syncTabs(): void;
  targetCreated(tabId: string): void;
  targetDestroyed(tabId: string): void;
  navigate(tabId: string, url: string): void;
  reload(tabId: string): void;
  history(tabId: string, delta: number): void;
  loaded(tabId: string, url: string, title?: string): void;
  announce(tabId: string, url: string, title?: string): void;
}

export interface CdpModule {
  startScramjetResource(todoId: string, callbacks: CdpCallbacks): CdpSession;
}
