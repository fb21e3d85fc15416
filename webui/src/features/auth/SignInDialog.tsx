// The sign-in dialog: the identity-provider button (through the system browser in the native
// shells) and the e-mail code form.
import { useLayoutEffect, useState } from 'react';
import { createLogger } from '../../lib/logger';
import { isNativeShell } from '../../lib/desktop/setting';
import { BrowserNotOpenedError, desktopSignIn } from '../../entities/auth';
import { useSignInDialog } from '../../entities/auth';
import { authClient } from '../../entities/auth';
import { EmailCodeForm } from './EmailCodeForm';
import { Dialog } from '../../components/ui/dialog';
import { takeOverPresign } from '../../lib/presign';

const log = createLogger('auth');

const GOOGLE_START_FAILED = 'Google sign-in could not start. Please try again.';
const NO_BROWSER = 'The browser could not be opened for Google sign-in. Please try again, or continue with email.';
const GOOGLE_TIMED_OUT = 'Google sign-in took too long. Please try again.';
const GOOGLE_REFUSED = 'Google sign-in did not complete. Please try again.';

function GoogleButton() {
  const [waiting, setWaiting] = useState<AbortController | null>(null);
  const [error, setError] = useState('');
  async function onClick() {
    if (waiting) return;
    setError('');
    const cancel = new AbortController();
    try {
      if (isNativeShell()) {
        setWaiting(cancel);
        const result = await desktopSignIn({ signal: cancel.signal });
        if (result === 'timed-out') setError(GOOGLE_TIMED_OUT);
        else if (result === 'refused') setError(GOOGLE_REFUSED);
      } else {
        const next = window.location.pathname + window.location.search;
        const res = await authClient().signIn.social({
          provider: 'google',
          callbackURL: `/auth/callback?next=${encodeURIComponent(next)}`,
          errorCallbackURL: '/auth/error',
        });
        if (res.error) throw new Error(res.error.message || 'refused');
      }
    } catch (e) {
      log.error('Google sign-in failed:', e);
      if (!cancel.signal.aborted) setError(e instanceof BrowserNotOpenedError ? NO_BROWSER : GOOGLE_START_FAILED);
    } finally {
      setWaiting(null);
    }
  }
  return (
    <div className="google-sign-in">
      <div className="google-sign-in-row">
        <button type="button" className="google-button" disabled={Boolean(waiting)} onClick={() => void onClick()}>
          {waiting ? 'Waiting for browser sign-in...' : 'Continue with Google'}
        </button>
        {waiting ? (
          <button type="button" onClick={() => waiting.abort()}>
            Cancel
          </button>
        ) : null}
      </div>
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function LinkError() {
  const error = useSignInDialog((s) => s.error);
  return error ? (
    <p className="form-error" role="alert">
      {error}
    </p>
  ) : null;
}

// Inside the dialog's content: its layout effect runs once the dialog is in the document, in the
// commit that brings it, so the start document's stand-in goes in the same frame.
function TakeOverStartScreen() {
  useLayoutEffect(takeOverPresign, []);
  return null;
}

// `notice`: why the dialog is back (a session that ended), shown above everything else.
export function SignInDialog({ closeable, onClose, notice }: { closeable: boolean; onClose?: () => void; notice?: string }) {
  return (
    <Dialog title="Quellmoth" className="sign-in-dialog" onClose={closeable ? onClose : undefined}>
      <TakeOverStartScreen />
      {notice ? (
        <p className="sign-in-notice" role="status">
          {notice}
        </p>
      ) : null}
      <p>Your account is created on first sign in!</p>
      <LinkError />
      <GoogleButton />
      <div className="separator">or</div>
      <EmailCodeForm />
    </Dialog>
  );
}
