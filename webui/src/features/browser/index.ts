// The agent's browser. In the desktop application each browser tab of a todo is a native pane
// over the main window: `openNativePane` ties one to a placeholder element and hands back its
// browser frame. The CDP server serves a todo's tabs to the agent over the backend's resource
// socket; the tabs store loads it when a todo's browser first needs it, so that it stays out of
// the start chunk.
export { openNativePane } from './panes/openNativePane';
export { addDownloadListener } from './panes/events';
export { nextPaneId } from './panes/paneId';
export type { BrowserFrame, CdpParams, DownloadEvent, NativePane, PaneEvent } from './panes/types';

export { cdpAddress } from './cdp/socketUrl';
export type { ResourceCallbacks, ResourceSession } from './cdp/session';
export type { ResourceTab } from './cdp/targets';

// Every todo's tabs, shared with its agent through the CDP session; the panel with its toolbar
// and panes, and the tab entries of the side panel.
export {
  browserTabsStore,
  acquire,
  release,
  request,
  openAt,
  openTab,
  closeTab,
  activateTab,
  setUrl,
  setToken,
  session,
  getEntry,
  activeTabOf,
  onShowBrowser,
  type BrowserEntry,
  type BrowserTab,
} from './tabs/tabsStore';
export { BrowserPanel } from './components/BrowserPanel';
export { TabEntries } from './components/TabEntries';
export { BrowserScreen } from './components/BrowserScreen';
