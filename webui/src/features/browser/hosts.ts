// Which hosts a page address names: this machine (the "Public URL" offer), or the public
// internet (the only hosts whose names may be handed to an outside icon service).

const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]', '0.0.0.0']);
const SCHEME = /^[a-zA-Z]+:\/\//;

export const hasScheme = (text: string): boolean => SCHEME.test(text);

// An address as typed, a bare host being a plain http one; throws when it does not parse.
export const parseAddress = (address: string): URL => new URL(hasScheme(address) ? address : `http://${address}`);

// The host of an address as the URL parser normalises it, or null when it does not parse.
export function hostOf(address: string): string | null {
  try {
    return parseAddress(address).hostname;
  } catch {
    return null;
  }
}

export function isLocalAddress(address: string): boolean {
  const host = hostOf(address.trim());
  return host !== null && LOCAL_HOSTS.has(host);
}

// Names that resolve only inside a machine or a private network, by their last labels.
const PRIVATE_SUFFIXES = ['localhost', 'local', 'internal', 'intranet', 'lan', 'home', 'corp', 'home.arpa', 'test', 'invalid'];

function ipv4Public(a: number, b: number): boolean {
  if (a === 0 || a === 10 || a === 127 || a >= 224) return false;
  if (a === 100 && b >= 64 && b <= 127) return false; // shared address space (carrier NAT)
  if (a === 169 && b === 254) return false; // link-local
  if (a === 172 && b >= 16 && b <= 31) return false;
  if (a === 192 && b === 168) return false;
  return true;
}

function ipv6Public(addr: string): boolean {
  if (addr === '::' || addr === '::1') return false;
  const mapped = /^::ffff:([0-9a-f]{1,4}):[0-9a-f]{1,4}$/.exec(addr);
  if (mapped) {
    const hi = parseInt(mapped[1] ?? '0', 16);
    return ipv4Public(hi >> 8, hi & 0xff);
  }
  const first = parseInt(addr.split(':')[0] || '0', 16);
  if ((first & 0xfe00) === 0xfc00) return false; // unique local
  if ((first & 0xffc0) === 0xfe80) return false; // link-local
  if ((first & 0xff00) === 0xff00) return false; // multicast
  return true;
}

// True only for a host on the public internet: loopback, private and link-local addresses,
// single-label intranet names and the names reserved for local use are not.
export function isPublicHost(hostname: string): boolean {
  const host = hostname.toLowerCase().replace(/\.$/, '');
  if (!host) return false;
  if (host.startsWith('[') || host.includes(':')) return ipv6Public(host.replace(/^\[|\]$/g, ''));
  const v4 = /^(\d{1,3})\.(\d{1,3})\.\d{1,3}\.\d{1,3}$/.exec(host);
  if (v4) return ipv4Public(Number(v4[1] ?? 0), Number(v4[2] ?? 0));
  if (!host.includes('.')) return false;
  return !PRIVATE_SUFFIXES.some((s) => host === s || host.endsWith(`.${s}`));
}
