// Decides between the sign-in dialog and the application on every change of the session.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createLogger } from '../../lib/logger';
import { isEmbedded, isNativeShell } from '../../lib/desktop/setting';
import { removeStorage } from '../../lib/storage';
import { SignInDialog } from '../../features/auth';
import { acknowledgeSessionEnd, AUTH_SUCCESS_KEY, authClient, rememberSignedIn, SESSION_ENDED_TEXT, showSignInError, useSessionEnd, wasSignedIn, closeSignInDialog, openSignInDialog, startGuestSession, useAuthStore, useSignInDialog } from '../../entities/auth';
import { takeAuthNext } from './authNext';
import { followBridgeAccount } from '../../features/bridge';
import { answeredWithError, GuestFailure } from './GuestFailure';
import { sessionUnanswered } from './sessionAnswer';
import { postToSelf } from '../../lib/postMessage';
import { takeOverPresign } from '../../lib/presign';

const log = createLogger('auth');
export const ANON_RETRY_MS = 8_000;

function wantsSignIn(): boolean {
  return new URLSearchParams(window.location.search).get('signin') === '1';
}

async function generateOneTimeToken(): Promise<string | null> {
  const res = await authClient().oneTimeToken.generate();
  return (res.data as { token?: string } | null)?.token ?? null;
}

export function SignInGate({ children, loading }: { children: ReactNode; loading: ReactNode }) {
  const session = authClient().useSession();
  const user = session.data?.user as { id: string; isAnonymous?: boolean | null } | undefined;
  const dialogOpen = useSignInDialog((s) => s.open);
  const ended = useSessionEnd((s) => s.ended);
  // null: no failed guest sign-in; else the text to show with the retry.
  const [guestFailure, setGuestFailure] = useState<string | null>(null);
  const anonTriedAt = useRef(0);
  const ssoSentFor = useRef<string | null>(null);
  const syncUserProfile = useAuthStore((s) => s.syncUserProfile);
  const setAuth = useAuthStore((s) => s.setAuth);

  const realUser = user && !user.isAnonymous ? user : null;
  const unanswered = sessionUnanswered(session);
  const forced = !session.isPending && !user && !unanswered && (isNativeShell() || isEmbedded());
  const dialogShown = forced || (!realUser && dialogOpen);

  // The session's answer decides the screen; a sign-in dialog takes over the start document's
  // sign-in screen itself, once it is in the document.
  useLayoutEffect(() => {
    if (!session.isPending && !dialogShown) takeOverPresign();
  }, [session.isPending, dialogShown]);

  const tryGuest = useCallback(async () => {
    anonTriedAt.current = Date.now();
    setGuestFailure(null);
    const failure = await startGuestSession();
    if (failure !== null) log.warn('No guest session:', failure || 'unreachable');
    setGuestFailure(failure);
  }, []);

  useEffect(() => {
    if (wantsSignIn()) openSignInDialog();
  }, []);

  // A failed guest sign-in is tried again 8 s after the attempt.
  useEffect(() => {
    if (guestFailure === null) return;
    const t = setTimeout(() => void tryGuest(), Math.max(0, anonTriedAt.current + ANON_RETRY_MS - Date.now()));
    return () => clearTimeout(t);
  }, [guestFailure, tryGuest]);

  useEffect(() => {
    if (session.isPending) return;
    if (realUser) {
      useSessionEnd.setState({ ended: false });
      rememberSignedIn();
      showSignInError(null);
      closeSignInDialog();
      setGuestFailure(null);
      void syncUserProfile(realUser);
      followBridgeAccount(realUser.id).catch((e: unknown) => log.error('The bridge could not follow the account:', e));
      void takeAuthNext(generateOneTimeToken).then((next) => {
        if (next) window.location.assign(next);
      });
      if (!isNativeShell() && !isEmbedded() && ssoSentFor.current !== realUser.id) {
        ssoSentFor.current = realUser.id;
        void generateOneTimeToken()
          .then((token) => token && postToSelf({ type: 'QUELLMOTH_SSO_TOKEN', token }))
          .catch(() => undefined);
      }
      return;
    }
    if (user) {
      setGuestFailure(null); // anonymous: the dialog stays available
      return;
    }
    if (unanswered) return;
    // A registered user's session that is gone (revoked, expired, signed out in another tab)
    // asks them to sign in again rather than quietly leaving them a guest.
    if (wasSignedIn()) useSessionEnd.setState({ ended: true });
    if (isNativeShell() || isEmbedded()) {
      log.info('🖥️ Desktop app - no session, showing login');
      setAuth(null);
      return;
    }
    if (wasSignedIn()) {
      setAuth(null);
      openSignInDialog();
      return;
    }
    if (wantsSignIn()) return;
    if (Date.now() - anonTriedAt.current < ANON_RETRY_MS) return;
    void tryGuest();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the session's answers decide; the steps it takes read the state of the moment
  }, [session.isPending, user?.id, user?.isAnonymous, unanswered]);

  useEffect(() => {
    if (isNativeShell()) return;
    const onStorage = (e: StorageEvent) => {
      if (e.key === AUTH_SUCCESS_KEY && e.newValue) {
        removeStorage('local', AUTH_SUCCESS_KEY);
        window.location.reload();
      }
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);

  // Closing the dialog without any session leaves a plain browser to its guest session.
  const onClose = () => {
    closeSignInDialog();
    acknowledgeSessionEnd();
    if (!user && Date.now() - anonTriedAt.current >= ANON_RETRY_MS) void tryGuest();
  };

  if (session.isPending) return <>{loading}</>;
  if (unanswered) {
    return <GuestFailure message={answeredWithError(session.error)} onRetry={() => void session.refetch()} />;
  }
  const notice = ended && !user ? SESSION_ENDED_TEXT : undefined;
  let page: ReactNode = null;
  if (user) page = children;
  else if (guestFailure !== null) page = <GuestFailure message={guestFailure} onRetry={() => void tryGuest()} onSignIn={openSignInDialog} />;
  else if (!forced && !dialogOpen) page = loading;
  return (
    <>
      {page}
      {dialogShown ? <SignInDialog closeable={!forced} onClose={forced ? undefined : onClose} notice={notice} /> : null}
    </>
  );
}
