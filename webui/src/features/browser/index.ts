// The todo browser: every todo's tabs (shared with its agent through the CDP session), the panel
// with its toolbar and panes, and the tab entries of the side panel.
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
  onShowBrowser,
  type BrowserEntry,
  type BrowserTab,
} from './tabs/tabsStore';
export { BrowserPanel } from './components/BrowserPanel';
export { TabEntries } from './components/TabEntries';
export { BrowserScreen } from './components/BrowserScreen';
