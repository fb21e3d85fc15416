// The two ways a signed-in session ends: the user signs out, or the backend stops accepting it
// (revoked elsewhere, expired). Either way the bearer token, the cached data and the realtime
// socket go and the sign-in screen comes back; what the user had typed (the composers' drafts in
// local storage) is left alone, so it is there again after signing in.
import { create } from 'zustand';
import { createLogger } from '../../lib/logger';
import { queryClient } from '../../lib/api/queryClient';
import { clearBearerToken } from '../../lib/api/bearer';
import { setUnauthorizedHandler } from '../../lib/api/unauthorized';
import { resetRealtime } from '../../lib/realtime/current';
import { readStorage, removeStorage, writeStorage } from '../../lib/storage';
import { authClient } from './authClient';
import { SIGNED_IN_KEY, useAuthStore } from './authStore';
import { currentUser } from './userRecord';

const log = createLogger('auth');

// A page that finds SIGNED_IN_KEY set but no session tells the user their session ended
// instead of quietly making them a guest.
export const SESSION_ENDED_TEXT = 'Your session has ended. Please sign in again.';
// A socket refused before confirmation asks the backend at most this often.
export const SOCKET_CHECK_GAP_MS = 10_000;

export const useSessionEnd = create<{ ended: boolean }>()(() => ({ ended: false }));

export function rememberSignedIn(): void {
  writeStorage('local', SIGNED_IN_KEY, '1');
}

export function wasSignedIn(): boolean {
  return readStorage('local', SIGNED_IN_KEY) === '1';
}

// The user has seen the notice (signed in again, or went on as a guest).
export function acknowledgeSessionEnd(): void {
  removeStorage('local', SIGNED_IN_KEY);
  useSessionEnd.setState({ ended: false });
}

// What belongs to the ended session: nothing of it may be shown or used for the next one.
function dropSessionState(): void {
  clearBearerToken();
  resetRealtime();
  queryClient().clear();
  useAuthStore.getState().setAuth(null);
}

export function markSessionEnded(): void {
  log.warn('The backend no longer accepts this session');
  useSessionEnd.setState({ ended: true });
  dropSessionState();
  authClient().$store.notify('$sessionSignal');
}

let checking = false;
let lastSocketCheck = 0;

function signedInUser(): boolean {
  const user = authClient().$store.atoms.session?.get()?.data?.user as { isAnonymous?: boolean | null } | undefined;
  return Boolean(currentUser() || (user && !user.isAnonymous));
}

// Asks the backend whether the session still stands; only its answer "no session" ends it (an
// unreachable backend is not a signed-out user).
export async function checkSession(definite: boolean): Promise<void> {
  if (checking || useSessionEnd.getState().ended || !signedInUser()) return;
  if (!definite) {
    if (Date.now() - lastSocketCheck < SOCKET_CHECK_GAP_MS) return;
    lastSocketCheck = Date.now();
  }
  checking = true;
  try {
    const res = await authClient().getSession();
    if (res.error) return;
    if (!(res.data as { user?: unknown } | null)?.user) markSessionEnded();
  } catch {
    /* unreachable: the session may well stand */
  } finally {
    checking = false;
  }
}

export function installSessionWatch(): void {
  setUnauthorizedHandler((definite) => void checkSession(definite));
}

// A deliberate sign-out (the user menu). The page is loaded afresh on the sign-in screen.
export async function signOut(): Promise<void> {
  await useAuthStore.getState().logout();
}
