// What a CDP method needs of the server that answers it: the tabs, their frames and states, the
// attachments and the events to the client. The server in session.ts is the one implementation;
// methods.ts reads only this, so that the two do not import each other.
import type { BrowserFrame } from '../panes/types';
import type { PageEvents } from './pageEvents';
import type { ResourceTab, TargetInfo } from './targets';

export interface ResourceCallbacks {
  // The backend's token for this browser; (null, null) when the connection is lost.
  onToken(cdpToken: string | null, resourceId: string | null): void;
  onTabUrl(tabId: string, url: string, title?: string): void;
  // Show the tab, so that the panel mounts its pane and hands its frame back with setFrame.
  wakeTab(tabId: string): void;
  openTab(url: string): string | Promise<string>;
  closeTab(tabId: string): void;
  activateTab(tabId: string): void;
  tabs(): ResourceTab[];
  activeTabId(): string | null;
}

export interface TargetState {
  sequence: number;
  pending: string | null;
}

export interface FrameDescription {
  id: string;
  loaderId: string;
  url: string;
  securityOrigin: string;
  mimeType: string;
}

export interface MethodHost {
  readonly callbacks: ResourceCallbacks;
  readonly pageEvents: PageEvents;
  autoAttach: boolean;
  emit(method: string, params: unknown, sessionId?: string): void;
  tab(tabId: string): ResourceTab | undefined;
  targetIds(): string[];
  targetInfo(tabId: string): TargetInfo;
  targetOf(params: Record<string, unknown>, sessionId: unknown): string;
  stateOf(tabId: string): TargetState;
  frameDescription(tabId: string, url: string): FrameDescription;
  attach(tabId: string, again?: boolean): string;
  detach(tabId: string): void;
  clientStarts(): void;
  frameOf(tabId: string): BrowserFrame | undefined;
  waitFrame(tabId: string): Promise<BrowserFrame>;
}
