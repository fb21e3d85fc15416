// The socket's address. It carries the bearer token in a native shell, so it is handed straight
// to the WebSocket and never logged or shown; `describeSocketUrl` is the form for logs.
import { settings } from '../api/settings';
import { getTabId } from '../api/tabId';
import { getBearerToken } from '../api/bearer';
import { DESKTOP_PLATFORM_TAG } from '../api/clientContext';
import { isDesktop, isEmbedded, isMobileShell } from '../desktop/setting';

export function frontendSocketUrl(userId: string | null): string {
  const platform = isDesktop() ? DESKTOP_PLATFORM_TAG : isMobileShell() ? 'mobile' : 'web';
  const kind = isMobileShell() ? 'single-todo' : 'orchestrator';
  let url = `${settings().WS_BASE_URL}/frontend?tabId=${getTabId()}&platform=${platform}&kind=${kind}`;
  if (isEmbedded() && !isDesktop() && !isMobileShell() && userId) url += `&userId=${encodeURIComponent(userId)}`;
  const token = getBearerToken();
  if (token) url += `&token=${encodeURIComponent(token)}`;
  return url;
}

export function describeSocketUrl(url: string): string {
  return url.replace(/([?&]token=)[^&]*/, '$1…');
}
