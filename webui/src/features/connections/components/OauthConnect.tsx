// Connecting a cloud drive that signs in with OAuth: the service starts the flow, the sign-in
// opens in a popup, and the user may paste the final address when the flow ends on a loopback
// address that this browser cannot reach.
import { useEffect, useState } from 'react';
import { useMutation, useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import { checkOauthPaste } from '../logic/oauthPaste';
import type { RcloneProvider } from '../logic/rclone';
import { errorText } from '../../../lib/errors';
import type { ToolMachine } from '../../../entities/tools';
import { InlineError } from '../../../components/InlineError';

const POPUP_FEATURES = 'width=520,height=720,menubar=no,toolbar=no,location=yes';
const POLL_MS = 2000;

interface Attempt {
  state: string;
  loopback: boolean;
}

export function OauthConnect({ machine, provider, hasAccount, onConnected }: { machine: ToolMachine; provider: RcloneProvider; hasAccount: boolean; onConnected(): Promise<void> }) {
  const [attempt, setAttempt] = useState<Attempt | null>(null);
  const [paste, setPaste] = useState('');
  const [error, setError] = useState<string | null>(null);
  const start = useMutation(trpc.rcloneOauth.start.mutationOptions());
  const complete = useMutation(trpc.rcloneOauth.complete.mutationOptions());
  const cancel = useMutation(trpc.rcloneOauth.cancel.mutationOptions());
  const status = useQuery({
    ...trpc.rcloneOauth.status.queryOptions({ state: attempt?.state ?? '' }),
    enabled: !!attempt,
    refetchInterval: (q) => (q.state.data && q.state.data.status !== 'pending' ? false : POLL_MS),
  });
  const flow = attempt ? status.data : undefined;
  const ended = flow && flow.status !== 'pending' ? flow : null;

  useEffect(() => {
    if (!ended) return;
    setAttempt(null);
    setPaste('');
    if (ended.status === 'complete') void onConnected();
    else setError(ended.error || (ended.status === 'cancelled' ? 'Sign-in cancelled.' : `${provider.label} sign-in failed.`));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- an ended attempt is handled once, by its state and status
  }, [ended?.state, ended?.status]);

  const begin = async () => {
    setError(null);
    // Opened within the click, so that the browser lets it open; the address follows.
    const popup = window.open('', 'rclone-oauth', POPUP_FEATURES);
    try {
      const s = await start.mutateAsync({ id: machine.id, provider: provider.key });
      if (popup) popup.location.href = s.authUrl;
      else window.open(s.authUrl, 'rclone-oauth', POPUP_FEATURES);
      setAttempt({ state: s.state, loopback: !!s.loopback });
    } catch (e) {
      popup?.close();
      setError(errorText(e));
    }
  };

  const submit = async () => {
    if (!attempt) return;
    const r = checkOauthPaste(paste, attempt.state);
    if (!r.ok) return setError(r.message);
    setError(null);
    try {
      if ('code' in r) await complete.mutateAsync({ state: r.state, code: r.code });
      else await cancel.mutateAsync({ state: r.state, error: r.error });
      await status.refetch();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const stop = async () => {
    if (!attempt) return;
    try {
      await cancel.mutateAsync({ state: attempt.state, error: 'denied' });
    } catch {
      /* the flow may have ended meanwhile */
    }
    setAttempt(null);
    setPaste('');
  };

  return (
    <div className="oauth-connect">
      {!attempt ? (
        <button type="button" className="primary" disabled={start.isPending} onClick={() => void begin()}>
          {start.isPending ? 'Connecting…' : hasAccount ? `+ Add ${provider.label} account` : `Connect ${provider.label}`}
        </button>
      ) : (
        <div className="signin-status" role="status">
          <p>Approve access in the window that opened.</p>
          {attempt.loopback ? (
            <form
              className="paste-form"
              onSubmit={(e) => {
                e.preventDefault();
                void submit();
              }}
            >
              <label className="field">
                <span className="field-label">Address after approving</span>
                <input value={paste} placeholder="http://127.0.0.1:53682/?state=…&code=…" onChange={(e) => setPaste(e.target.value)} />
              </label>
              <p className="field-note">If the window ends on a page that does not load, copy its full address here.</p>
              <div className="row-buttons">
                <button type="submit" className="primary" disabled={!paste.trim() || complete.isPending}>
                  {complete.isPending ? 'Completing…' : 'Complete sign-in'}
                </button>
                <button type="button" onClick={() => void stop()}>
                  Cancel
                </button>
              </div>
            </form>
          ) : (
            <button type="button" onClick={() => void stop()}>
              Cancel
            </button>
          )}
        </div>
      )}
      <InlineError message={error} />
    </div>
  );
}
