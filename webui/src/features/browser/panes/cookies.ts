// The CDP cookie methods on the pane's own cookie store (the one its page sees, never the
// application's): the native side reads and writes it, and checks every cookie an agent sends.
import { invoke, type CommandArgs, type NativeCookie } from '../../../lib/desktop/ipc';
import { asError } from './errors';
import type { CdpParams } from './types';

export const COOKIE_METHODS = new Set([
  'Network.getCookies',
  'Storage.getCookies',
  'Network.setCookie',
  'Network.setCookies',
  'Storage.setCookies',
  'Network.deleteCookies',
  'Network.getAllCookies',
  'Network.clearBrowserCookies',
  'Storage.clearCookies',
]);

// The protocol's cookie: what the store keeps, and what it derives from that.
export function cdpCookie(c: NativeCookie) {
  return {
    name: c.name,
    value: c.value,
    domain: c.domain,
    path: c.path,
    expires: c.expires,
    size: c.name.length + c.value.length,
    httpOnly: c.httpOnly,
    secure: c.secure,
    session: c.expires === -1,
    ...(c.sameSite ? { sameSite: c.sameSite } : {}),
    priority: 'Medium',
    sameParty: false,
    sourceScheme: c.secure ? 'Secure' : 'NonSecure',
    sourcePort: -1,
  };
}

// The parts of a cookie parameter the store takes; anything else an agent adds goes nowhere.
function cookieParam(p: unknown): unknown {
  if (!p || typeof p !== 'object') return p;
  const { name, value, url, domain, path, secure, httpOnly, sameSite, expires } = p as CdpParams;
  return { name, value, url, domain, path, secure, httpOnly, sameSite, expires };
}

async function store(args: CommandArgs<'browser_cookies'>): Promise<unknown> {
  try {
    return await invoke('browser_cookies', args);
  } catch (e) {
    throw asError(e);
  }
}

async function read(id: string, urls?: unknown[]) {
  const cookies = (await store(urls ? { id, op: 'get', urls } : { id, op: 'get' })) as NativeCookie[];
  return { cookies: cookies.map(cdpCookie) };
}

export async function cookieRpc(id: string, method: string, params: CdpParams): Promise<unknown> {
  switch (method) {
    case 'Network.getCookies': {
      // The cookies of the addresses named; a page at no web address has none.
      const urls = Array.isArray(params.urls) ? params.urls : [];
      return urls.length ? read(id, urls) : { cookies: [] };
    }
    case 'Storage.getCookies':
    case 'Network.getAllCookies':
      return read(id);
    case 'Network.clearBrowserCookies':
    case 'Storage.clearCookies': {
      const all = (await store({ id, op: 'get' })) as NativeCookie[];
      for (const c of all) await store({ id, op: 'delete', name: c.name, domain: c.domain, path: c.path });
      return {};
    }
    case 'Network.setCookie':
      await store({ id, op: 'set', cookies: [cookieParam(params)] });
      return { success: true };
    case 'Network.setCookies':
    case 'Storage.setCookies':
      await store({ id, op: 'set', cookies: Array.isArray(params.cookies) ? params.cookies.map(cookieParam) : params.cookies });
      return {};
    case 'Network.deleteCookies': {
      // The store keeps no partitioned cookies: a delete of a partition's finds none.
      if (params.partitionKey !== undefined && params.partitionKey !== null) return {};
      const { name, url, domain, path } = params;
      await store({ id, op: 'delete', name, url, domain, path });
      return {};
    }
    default:
      throw new Error(`${method} is not a cookie method`);
  }
}
