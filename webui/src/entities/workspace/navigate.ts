// Navigation inside the application. Paths reach it from screens, from the backend and from an
// agent's text, so only a path of this application is followed: one leading slash (never "//host"
// or "/\host", which a browser reads as another origin) and no white space.
import { createLogger } from '../../lib/logger';
import { openExternalUrl } from '../../lib/desktop/links';

const log = createLogger('appNavigate');

const APP_PATH = /^\/(?![/\\])\S*$/;
const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

export type Navigator = (path: string, replace: boolean) => void;

let navigator: Navigator | null = null;

// The router registers itself once it exists; before that a navigation is a full page load.
export function registerNavigator(fn: Navigator | null): void {
  navigator = fn;
}

export function isAppPath(path: unknown): path is string {
  return typeof path === 'string' && APP_PATH.test(path);
}

// True when the path was followed.
export function appNavigate(path: string, opts: { replace?: boolean } = {}): boolean {
  if (!isAppPath(path)) {
    log.warn('refused non-app path:', path);
    return false;
  }
  if (navigator) navigator(path, !!opts.replace);
  else if (opts.replace) window.location.replace(path);
  else window.location.assign(path);
  return true;
}

// A link found in server or agent text: an application path stays in the application, a web,
// mail or phone address goes to the system's handler, anything else (javascript:, file:, data:)
// is refused. True when the link was followed.
export function openLink(href: string): boolean {
  if (href.startsWith('/')) return appNavigate(href);
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    log.warn('refused link that is not an address:', href);
    return false;
  }
  if (!EXTERNAL_SCHEMES.has(url.protocol)) {
    log.warn('refused link with scheme', url.protocol);
    return false;
  }
  void openExternalUrl(url.href).catch((e) => log.error('Could not open link', e));
  return true;
}
