// Where to hand the user after sign-in (the `next` query value). The address receives a fresh
// one-time token, i.e. a session: only this app's own and the service's origins qualify.
import { createLogger } from '../../lib/logger';
import { readStorage, removeStorage, writeStorage } from '../../lib/storage';
import { knownOrigins } from '../../lib/api/settings';

const log = createLogger('auth');
export const AUTH_NEXT_KEY = '__quellmoth_auth_next__';

export function acceptableNext(text: string | null, origins: string[]): string | null {
  if (!text) return null;
  let url: URL;
  try {
    url = new URL(text, window.location.href);
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  if (!origins.includes(url.origin)) return null;
  return url.href;
}

// Boot: keep a valid `next` for after the sign-in; an address elsewhere is dropped.
export function captureAuthNext(): void {
  const raw = new URLSearchParams(window.location.search).get('next');
  if (raw === null) return;
  const next = acceptableNext(raw, knownOrigins());
  if (next) writeStorage('session', AUTH_NEXT_KEY, next);
  else log.warn('Ignoring a sign-in "next" address outside the service');
}

// After sign-in: the saved address with "ott=" in its fragment, or null.
export async function takeAuthNext(generateToken: () => Promise<string | null>): Promise<string | null> {
  const saved = readStorage('session', AUTH_NEXT_KEY);
  removeStorage('session', AUTH_NEXT_KEY);
  const next = acceptableNext(saved, knownOrigins());
  if (!next) return null;
  let token: string | null = null;
  try {
    token = await generateToken();
  } catch {
    token = null;
  }
  if (!token) return next;
  const url = new URL(next);
  const frag = url.hash.replace(/^#/, '');
  url.hash = (frag ? `${frag}&` : '') + `ott=${encodeURIComponent(token)}`;
  return url.href;
}
