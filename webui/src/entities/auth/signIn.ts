// The sign-in steps shared by start-up links, runtime deep links, the e-mail code form and the
// desktop sign-in through the system browser.
import { createLogger } from '../../lib/logger';
import { storeBearerToken } from '../../lib/api/bearer';
import { settings } from '../../lib/api/settings';
import { openExternalUrlOrThrow } from '../../lib/desktop/links';
import { isNativeShell } from '../../lib/desktop/setting';
import { writeStorage } from '../../lib/storage';
import { errorText } from '../../lib/errors';
import { authClient, readSession, type SessionUser } from './authClient';
import { askAccountSwitch } from './accountSwitch';

const log = createLogger('auth');

const SESSION_READS = 20;
const SESSION_READ_GAP_MS = 100;

// Ends early, without an error, when `signal` is aborted.
const pause = (ms: number, signal?: AbortSignal) =>
  new Promise<void>((r) => {
    const t = setTimeout(r, ms);
    signal?.addEventListener(
      'abort',
      () => {
        clearTimeout(t);
        r();
      },
      { once: true },
    );
  });

function refreshSessionAtom(): void {
  authClient().$store.notify('$sessionSignal');
}

// Resolves false when the backend never showed the session (a browser that keeps no cookie).
async function waitForSession(source: string): Promise<boolean> {
  for (let i = 0; i < SESSION_READS; i++) {
    if ((await readSession())?.user) {
      refreshSessionAtom();
      return true;
    }
    await pause(SESSION_READ_GAP_MS);
  }
  log.warn(`⚠️ Session not available after ${source}, proceeding anyway`);
  refreshSessionAtom();
  return false;
}

// A refusal worded by the backend, fit to be shown as it stands; other failures (the network,
// a proxy's page) are not, and the screens show their own text instead.
export class ServerMessageError extends Error {}

function refusal(error: { message?: string } | null | undefined, fallback: string): Error {
  return error?.message ? new ServerMessageError(error.message) : new Error(fallback);
}

export function serverMessage(e: unknown): string {
  return e instanceof ServerMessageError ? e.message : '';
}

export const NO_COOKIE_TEXT = 'This browser did not keep the session. Allow cookies for this site and try again.';

// A guest session for a plain browser without one. Resolves null once the backend shows the
// session, else the text to show: the backend's refusal, or why there is no session.
export async function startGuestSession(): Promise<string | null> {
  try {
    const res = await authClient().signIn.anonymous();
    if (res.error) return res.error.message || '';
  } catch (e) {
    log.warn('Guest sign-in failed:', e);
    return '';
  }
  if (await readSession()) {
    refreshSessionAtom();
    return null;
  }
  return NO_COOKIE_TEXT;
}

// Asked before a sign-in link replaces the signed-in account: resolves true to switch.
export type AskAccountSwitch = (current: string, next: string) => Promise<boolean>;

const accountName = (u: SessionUser): string => u.email || u.name || 'another account';

// The signed-in account a sign-in would replace; a guest counts as none.
async function replacedAccount(): Promise<SessionUser | null> {
  const user = (await readSession())?.user;
  return user && !user.isAnonymous ? user : null;
}

// The session a one-time token opens, without keeping it: no cookie is stored and the stored
// bearer token stays as it is, so the signed-in account is untouched until the caller adopts it.
async function openOneTimeToken(token: string): Promise<{ token: string; user: SessionUser }> {
  const res = await fetch(`${settings().BASE_URL_HTTP}/api/auth/one-time-token/verify`, {
    method: 'POST',
    credentials: 'omit',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ token }),
  });
  const body = (await res.json().catch(() => null)) as { session?: { token?: string }; user?: SessionUser; message?: string } | null;
  const sessionToken = body?.session?.token ?? res.headers.get('set-auth-token');
  if (!res.ok || !sessionToken || !body?.user) throw new Error(body?.message || 'One-time token verification failed');
  return { token: sessionToken, user: body.user };
}

// Ends a session this page opened but did not keep.
async function discardSession(token: string): Promise<void> {
  try {
    await fetch(`${settings().BASE_URL_HTTP}/api/auth/sign-out`, {
      method: 'POST',
      credentials: 'omit',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: '{}',
    });
  } catch (e) {
    log.warn('Could not end the declined session:', e);
  }
}

// Verifies a one-time token and keeps the session it opens. While another account is signed
// in, `ask` decides first: the link's session is opened aside, kept only on a yes and ended on
// a no. Resolves whether the link's session was kept.
export async function completeOneTimeToken(token: string, source: string, ask: AskAccountSwitch = askAccountSwitch): Promise<boolean> {
  const current = await replacedAccount();
  if (!current) {
    const res = await authClient().oneTimeToken.verify({ token });
    if (res.error) throw new Error(res.error.message || 'One-time token verification failed');
    const sessionToken = (res.data as { session?: { token?: string } } | null)?.session?.token;
    if (sessionToken) storeBearerToken(sessionToken);
    await waitForSession(source);
    return true;
  }
  const opened = await openOneTimeToken(token);
  if (opened.user.id !== current.id && !(await ask(accountName(current), accountName(opened.user)))) {
    log.info(`Sign-in by ${source} for another account declined`);
    await discardSession(opened.token);
    return false;
  }
  storeBearerToken(opened.token);
  await waitForSession(source);
  return true;
}

// An e-mail code from a link: while another account is signed in, `ask` decides first.
export async function completeEmailLink(email: string, otp: string, source: string, ask: AskAccountSwitch = askAccountSwitch): Promise<boolean> {
  const current = await replacedAccount();
  if (current && (current.email ?? '').toLowerCase() !== email.toLowerCase() && !(await ask(accountName(current), email))) {
    log.info(`Sign-in by ${source} for another account declined`);
    return false;
  }
  return completeEmailCode(email, otp, source);
}

export async function sendEmailCode(email: string): Promise<void> {
  const res = await authClient().emailOtp.sendVerificationOtp({ email, type: 'sign-in' });
  if (res.error) throw refusal(res.error, '');
}

// Other browser tabs of this site reload when one of them signs in.
export const AUTH_SUCCESS_KEY = 'quelmo_auth_success';

// Resolves false when the code was accepted but the backend never showed the session.
export async function completeEmailCode(email: string, otp: string, source = 'email code', notifyTabs = false): Promise<boolean> {
  const res = await authClient().signIn.emailOtp({ email, otp });
  if (res.error) throw refusal(res.error, 'Invalid code');
  const token = (res.data as { token?: string } | null)?.token;
  if (token) storeBearerToken(token);
  if (notifyTabs && !isNativeShell()) writeStorage('local', AUTH_SUCCESS_KEY, String(Date.now()));
  return waitForSession(source);
}

export const DESKTOP_AUTH_POLLS = 120;
export const DESKTOP_AUTH_GAP_MS = 2_500;
export const DESKTOP_AUTH_LIMIT_MS = 300_000;

export interface DesktopSignInDeps {
  fetch?: typeof fetch;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
  openExternal?: (url: string) => Promise<void>;
  verify?: (token: string) => Promise<boolean>;
  reload?: () => void;
  // The user's "Cancel": the polling stops at once and the sign-in resolves 'cancelled'.
  signal?: AbortSignal;
}

export type DesktopSignInResult = 'signed-in' | 'timed-out' | 'cancelled' | 'refused';

// The browser could not be started; nothing would ever complete the sign-in.
export class BrowserNotOpenedError extends Error {}

// Sign-in through the system browser: the backend pairs a nonce with the browser's session and
// hands this window a one-time token for it. Fails when the backend refuses to start one or the
// browser cannot be opened.
export async function desktopSignIn(deps: DesktopSignInDeps = {}): Promise<DesktopSignInResult> {
  const doFetch = deps.fetch ?? ((i, init) => globalThis.fetch(i, init));
  const now = deps.now ?? (() => Date.now());
  const signal = deps.signal;
  const sleep = deps.sleep ?? ((ms: number) => pause(ms, signal));
  const base = settings().BASE_URL_HTTP;
  const init = await doFetch(`${base}/desktop-auth/init`, { method: 'POST', signal });
  if (!init.ok) throw new Error('Failed to init desktop auth');
  const { nonce, secret } = (await init.json()) as { nonce: string; secret: string };
  const page = `${settings().FRONTEND_URL}/auth/desktop-google?nonce=${encodeURIComponent(nonce)}`;
  try {
    await (deps.openExternal ?? openExternalUrlOrThrow)(page);
  } catch (e) {
    throw new BrowserNotOpenedError(errorText(e));
  }
  const began = now();
  for (let poll = 0; poll < DESKTOP_AUTH_POLLS; poll++) {
    if (poll > 0) {
      await sleep(DESKTOP_AUTH_GAP_MS);
      if (signal?.aborted) return 'cancelled';
      if (now() - began >= DESKTOP_AUTH_LIMIT_MS) break;
    }
    let answer: { status?: string; token?: string } | null = null;
    try {
      const res = await doFetch(`${base}/desktop-auth/status`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ nonce, secret }),
        signal,
      });
      if (res.ok) answer = (await res.json()) as { status?: string; token?: string };
    } catch (e) {
      if (signal?.aborted) return 'cancelled';
      log.warn('Desktop auth poll error:', e);
    }
    if (signal?.aborted) return 'cancelled';
    if (answer?.status === 'complete' && answer.token) {
      try {
        if (!(await (deps.verify ?? verifyDesktopToken)(answer.token))) return 'refused';
      } catch (e) {
        log.error('Desktop auth OTT verify threw:', e);
        return 'refused';
      }
      (deps.reload ?? (() => window.location.reload()))();
      return 'signed-in';
    }
  }
  log.warn('Desktop auth timed out');
  return 'timed-out';
}

async function verifyDesktopToken(token: string): Promise<boolean> {
  const res = await authClient().oneTimeToken.verify({ token });
  if (res.error) {
    log.error('Desktop auth OTT verify failed:', res.error.message);
    return false;
  }
  const sessionToken = (res.data as { session?: { token?: string } } | null)?.session?.token;
  if (sessionToken) storeBearerToken(sessionToken);
  return true;
}
