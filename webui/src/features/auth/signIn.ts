// The sign-in steps shared by start-up links, runtime deep links, the e-mail code form and the
// desktop sign-in through the system browser.
import { createLogger } from '../../lib/logger';
import { storeBearerToken } from '../../lib/api/bearer';
import { settings } from '../../lib/api/settings';
import { desktopApi } from '../../lib/desktop/desktopApi';
import { isNativeShell } from '../../lib/desktop/setting';
import { writeStorage } from '../../lib/storage';
import { errorText } from '../../lib/errors';
import { authClient, readSession } from './authClient';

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

// Verifies a one-time token and keeps the session it opens.
export async function completeOneTimeToken(token: string, source: string): Promise<void> {
  const res = await authClient().oneTimeToken.verify({ token });
  if (res.error) throw new Error(res.error.message || 'One-time token verification failed');
  const sessionToken = (res.data as { session?: { token?: string } } | null)?.session?.token;
  if (sessionToken) storeBearerToken(sessionToken);
  await waitForSession(source);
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
    await (deps.openExternal ?? ((u) => desktopApi.openExternalUrlOrThrow(u)))(page);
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
