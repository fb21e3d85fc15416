// The e-mail code form: the address, then the six-digit code, which submits itself.
import { useEffect, useRef, useState } from 'react';
import { OTPInput, REGEXP_ONLY_DIGITS } from 'input-otp';
import { readStorage, removeStorage, writeStorage } from '../../lib/storage';
import { isNativeShell } from '../../lib/desktop/setting';
import { completeEmailCode, NO_COOKIE_TEXT, sendEmailCode, serverMessage } from '../../entities/auth';

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const STATE_KEY = 'otp_form_state';
const STATE_TTL_MS = 300_000;
const RESEND_S = 60;
const SEND_FAILED = 'Failed to send the code. Please try again.';
const RESEND_FAILED = 'Failed to resend the code. Please try again.';
const VERIFY_FAILED = 'Failed to verify the code. Please try again.';
const NO_SESSION = 'The code was accepted, but no session was opened. Please try again.';

interface SavedState {
  email: string;
  sent: boolean;
  lastSentEmail: string;
  timestamp: number;
}

function loadState(): SavedState | null {
  try {
    const s = JSON.parse(readStorage('session', STATE_KEY) || 'null') as SavedState | null;
    if (s && Date.now() - s.timestamp < STATE_TTL_MS) return s;
  } catch {
    /* unreadable: start fresh */
  }
  return null;
}

export const stripWhiteSpace = (text: string) => text.replace(/\s+/g, '');

function takeAutoFill(key: string): string | null {
  const v = readStorage('session', key);
  if (v !== null) removeStorage('session', key);
  return v;
}

export function EmailCodeForm() {
  const saved = useRef(loadState()).current;
  const [email, setEmail] = useState(() => takeAutoFill('auto_fill_email') ?? saved?.email ?? '');
  const [sent, setSent] = useState(saved?.sent ?? false);
  const [lastSentEmail, setLastSentEmail] = useState(saved?.lastSentEmail ?? '');
  const [code, setCode] = useState(() => {
    const v = takeAutoFill('auto_fill_otp');
    return v && v.length === 6 ? v : '';
  });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [countdown, setCountdown] = useState(sent ? RESEND_S : 0);

  useEffect(() => {
    writeStorage('session', STATE_KEY, JSON.stringify({ email, sent, lastSentEmail, timestamp: Date.now() }));
  }, [email, sent, lastSentEmail]);

  useEffect(() => {
    if (countdown <= 0) return;
    const t = setTimeout(() => setCountdown((c) => c - 1), 1000);
    return () => clearTimeout(t);
  }, [countdown]);

  async function send(resend: boolean) {
    if (!EMAIL.test(email)) {
      setError('Please enter a valid email address');
      return;
    }
    setBusy(true);
    setError('');
    try {
      await sendEmailCode(email);
      setSent(true);
      setLastSentEmail(email);
      setCountdown(RESEND_S);
    } catch (e) {
      setError(serverMessage(e) || (resend ? RESEND_FAILED : SEND_FAILED));
    } finally {
      setBusy(false);
    }
  }

  async function verify(otp: string) {
    setBusy(true);
    setError('');
    try {
      if (await completeEmailCode(email, otp, 'email code', true)) {
        removeStorage('session', STATE_KEY);
      } else {
        setError(isNativeShell() ? NO_SESSION : NO_COOKIE_TEXT);
        setCode('');
      }
    } catch (e) {
      setError(serverMessage(e) || VERIFY_FAILED);
      setCode('');
    } finally {
      setBusy(false);
    }
  }

  useEffect(() => {
    if (!sent || code.length !== 6) return;
    const t = setTimeout(() => void verify(code), 100);
    return () => clearTimeout(t);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a complete code is verified once, with the address of the moment
  }, [code, sent]);

  function onEmailChange(v: string) {
    setEmail(v);
    if (sent && v !== lastSentEmail) {
      setSent(false);
      setCode('');
      setCountdown(0);
    }
  }

  return (
    <form
      className="email-code-form"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        if (!sent) void send(false);
      }}
    >
      <input
        type="email"
        name="email"
        aria-label="Email address"
        placeholder="you@example.com"
        value={email}
        onChange={(e) => onEmailChange(e.target.value)}
        disabled={busy && !sent}
        data-autofocus={sent ? undefined : ''}
      />
      {!sent ? (
        <button type="submit" disabled={busy}>
          {busy ? 'Sending...' : 'Continue with Email'}
        </button>
      ) : (
        <div className="otp">
          <label htmlFor="otp-code">Enter the 6-digit code sent to {lastSentEmail}</label>
          <OTPInput
            id="otp-code"
            maxLength={6}
            pattern={REGEXP_ONLY_DIGITS}
            value={code}
            onChange={setCode}
            // A code copied from a mail often comes with spaces or a line break around or inside it.
            pasteTransformer={stripWhiteSpace}
            disabled={busy}
            autoFocus
            aria-label="Verification code"
            render={({ slots }) => (
              <div className="otp-slots">
                {slots.map((slot, i) => (
                  <span key={i} className={slot.isActive ? 'otp-slot active' : 'otp-slot'}>
                    {slot.char ?? ''}
                  </span>
                ))}
              </div>
            )}
          />
          <button type="button" disabled={busy || countdown > 0} onClick={() => void send(true)}>
            {countdown > 0 ? `Resend code in ${countdown}s` : 'Resend code'}
          </button>
        </div>
      )}
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
    </form>
  );
}
