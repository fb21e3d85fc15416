// A plain browser that could not get a session: why, and a way out, instead of an empty page.
export function GuestFailure({ message, onRetry, onSignIn }: { message: string; onRetry: () => void; onSignIn: () => void }) {
  return (
    <div className="start-failure" role="alert">
      <h1>Quellmoth could not start a session</h1>
      <p>{message || 'The service could not be reached. Check your connection and try again.'}</p>
      <div className="start-failure-buttons">
        <button type="button" className="primary" onClick={onRetry}>
          Try again
        </button>
        <button type="button" onClick={onSignIn}>
          Sign in
        </button>
      </div>
    </div>
  );
}
