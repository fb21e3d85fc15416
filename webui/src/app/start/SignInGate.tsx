// Decides between the sign-in dialog and the application on every change of the session.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createLogger } from '../../lib/logger';
import { isEmbedded, isNativeShell } from '../../lib/desktop/setting';
import { removeStorage } from '../../lib/storage';
import { authClient } from '../../features/auth';
import { useAuthStore } from '../../features/auth';
import { SignInDialog } from '../../features/auth';
import { takeAuthNext } from './authNext';
import { AUTH_SUCCESS_KEY } from '../../features/auth';
import { postToSelf } from '../../lib/postMessage';

const log = createLogger('auth');
const ANON_RETRY_MS = 8_000;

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
  const [dialogOpen, setDialogOpen] = useState(wantsSignIn());
  const anonTriedAt = useRef(0);
  const ssoSentFor = useRef<string | null>(null);
  const syncUserProfile = useAuthStore((s) => s.syncUserProfile);
  const setAuth = useAuthStore((s) => s.setAuth);

  const realUser = user && !user.isAnonymous ? user : null;
  const forced = !session.isPending && !user && (isNativeShell() || isEmbedded());

  useEffect(() => {
    if (session.isPending) return;
    if (realUser) {
      setDialogOpen(false);
      void syncUserProfile(realUser);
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
    if (user) return; // anonymous: the dialog stays available
    if (isNativeShell() || isEmbedded()) {
      log.info('🖥️ Desktop app - no session, showing login');
      setAuth(null);
      return;
    }
    if (wantsSignIn()) {
      setDialogOpen(true);
      return;
    }
    if (Date.now() - anonTriedAt.current < ANON_RETRY_MS) return;
    anonTriedAt.current = Date.now();
    void authClient().signIn.anonymous();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [session.isPending, user?.id, user?.isAnonymous]);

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

  if (session.isPending) return <>{loading}</>;
  return (
    <>
      {user ? children : null}
      {forced ? <SignInDialog closeable={false} /> : null}
      {!forced && !realUser && dialogOpen ? <SignInDialog closeable onClose={() => setDialogOpen(false)} /> : null}
    </>
  );
}
