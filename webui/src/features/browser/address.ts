// What the panel makes of an address: what the address field sends, a tab's label and icon, and
// the public tunnel address of a local page.
import { hasScheme, hostOf, isLocalAddress, isPublicHost, parseAddress } from './hosts';

export const BLANK = 'about:blank';

// The address field's text as a URL to open, or null for blank input.
export function addressToOpen(text: string): string | null {
  const t = text.trim();
  if (!t) return null;
  if (hasScheme(t)) return t;
  return `${isLocalAddress(t) ? 'http' : 'https'}://${t}`;
}

function parsedHost(url: string): string | null {
  try {
    return new URL(url).hostname || null;
  } catch {
    return null;
  }
}

export function tabLabel(tab: { url: string; title?: string }): string {
  if (tab.title && tab.title.trim()) return tab.title;
  if (tab.url === BLANK) return 'New Tab';
  return parsedHost(tab.url) ?? tab.url;
}

const FAVICON_SERVICE = 'https://www.google.com/s2/favicons';

// The icon address of a tab's site, or null for the generic icon. Only public hosts are looked
// up: an outside service never learns the names of this machine's or the intranet's servers.
export function faviconUrl(url: string): string | null {
  const host = parsedHost(url);
  if (!host || !isPublicHost(host)) return null;
  return `${FAVICON_SERVICE}?domain=${encodeURIComponent(host)}&sz=32`;
}

export function isHttpAddress(address: string): boolean {
  return address.startsWith('http://') || address.startsWith('https://');
}

// The port a local address is served on, for the tunnel.
export function tunnelPort(address: string): number {
  const url = parseAddress(address);
  if (url.protocol === 'https:' && !url.port) throw new Error('HTTPS localhost is not supported — use the http:// address of the dev server');
  return url.port ? Number(url.port) : 80;
}

// The tunnel's base address followed by the local page's path, query and fragment.
export function tunnelAddress(base: string, address: string): string {
  const url = parseAddress(address);
  const path = url.pathname === '/' ? '' : url.pathname;
  return base.replace(/\/$/, '') + path + url.search + url.hash;
}

export { hostOf, isLocalAddress };
