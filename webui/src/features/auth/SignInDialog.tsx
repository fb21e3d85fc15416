// The sign-in dialog: the identity-provider button (through the system browser in the native
// shells) and the e-mail code form.
import { useState } from 'react';
import { createLogger } from '../../lib/logger';
import { isNativeShell } from '../../lib/desktop/setting';
import { desktopSignIn } from './signIn';
import { authClient } from './authClient';
import { EmailCodeForm } from './EmailCodeForm';
import { Dialog } from '../../components/ui/dialog';

const log = createLogger('auth');

function GoogleButton() {
  const [waiting, setWaiting] = useState(false);
  async function onClick() {
    if (waiting) return;
    try {
      if (isNativeShell()) {
        setWaiting(true);
        await desktopSignIn();
      } else {
        const next = window.location.pathname + window.location.search;
        await authClient().signIn.social({
          provider: 'google',
          callbackURL: `/auth/callback?next=${encodeURIComponent(next)}`,
          errorCallbackURL: '/auth/error',
        });
      }
    } catch (e) {
      log.error('Google sign-in failed:', e);
    } finally {
      setWaiting(false);
    }
  }
  return (
    <button type="button" className="google-button" disabled={waiting} onClick={() => void onClick()}>
      {waiting ? 'Waiting for browser sign-in...' : 'Continue with Google'}
    </button>
  );
}

// `notice`: why the dialog is back (a session that ended), shown above everything else.
export function SignInDialog({ closeable, onClose, notice }: { closeable: boolean; onClose?: () => void; notice?: string }) {
  return (
    <Dialog title="Quellmoth" className="sign-in-dialog" onClose={closeable ? onClose : undefined}>
      {notice ? (
        <p className="sign-in-notice" role="status">
          {notice}
        </p>
      ) : null}
      <p>Your account is created on first sign in!</p>
      <GoogleButton />
      <div className="separator">or</div>
      <EmailCodeForm />
    </Dialog>
  );
}
