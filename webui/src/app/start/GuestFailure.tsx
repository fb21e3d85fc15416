// A page that could not get a session: why, and a way out, instead of an empty page. `address`
// names the service it tried when it could not reach it; `onSignIn` is for a plain browser,
// which could still sign in with an account.
import { useEffect, useRef } from 'react';
import { settings } from '../../lib/api/settings';
import { serviceReachability, whenServiceBack } from '../../lib/api/reachability';

export function GuestFailure({ message, onRetry, onSignIn }: { message: string; onRetry: () => void; onSignIn?: () => void }) {
  // A service that could not be reached is asked again by itself as soon as it answers.
  const retry = useRef(onRetry);
  retry.current = onRetry;
  const unreachable = !message;
  useEffect(() => {
    if (!unreachable) return;
    const stop = whenServiceBack(() => retry.current());
    serviceReachability().unanswered();
    return stop;
  }, [unreachable]);
  return (
    <div className="start-failure" role="alert">
      <h1>Quellmoth could not start a session</h1>
      <p>{message || unreachableText()}</p>
      <div className="start-failure-buttons">
        <button type="button" className="primary" onClick={onRetry}>
          Try again
        </button>
        {onSignIn ? (
          <button type="button" onClick={onSignIn}>
            Sign in
          </button>
        ) : null}
      </div>
    </div>
  );
}

export function unreachableText(): string {
  return `The service at ${settings().BASE_URL_HTTP} could not be reached. Check your connection and try again.`;
}

// A session read the service answered with an error of its own: it was reached, and says so with
// the status; "" when it was not reached at all (no status), which the screen words itself.
export function answeredWithError(error: unknown): string {
  const { status, statusText } = (error ?? {}) as { status?: unknown; statusText?: unknown };
  if (typeof status !== 'number' || status <= 0) return '';
  const why = typeof statusText === 'string' && statusText ? `${status} ${statusText}` : String(status);
  return `The service at ${settings().BASE_URL_HTTP} answered with an error (${why}). Try again in a moment.`;
}
