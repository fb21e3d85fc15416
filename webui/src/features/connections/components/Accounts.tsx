// The accounts a tool is signed in with on this machine, each with "Sign out".
import { useState } from 'react';
import { InlineError } from '../../../components/InlineError';

const avatarOf = (name: string) => `https://unavatar.io/${encodeURIComponent(name)}?fallback=false`;

function Avatar({ name }: { name: string }) {
  const [failed, setFailed] = useState(false);
  if (!name.includes('@') || failed) {
    return (
      <span className="account-avatar account-avatar-check" aria-hidden="true">
        ✓
      </span>
    );
  }
  return <img className="account-avatar" src={avatarOf(name)} alt="" referrerPolicy="no-referrer" onError={() => setFailed(true)} />;
}

export function Accounts({ accounts, onSignOut }: { accounts: string[]; onSignOut(account: string): Promise<string | null> }) {
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  if (!accounts.length) return null;
  return (
    <div className="accounts">
      <ul aria-label="Accounts">
        {accounts.map((a) => (
          <li key={a} className="account">
            <Avatar name={a} />
            <span className="account-name">{a}</span>
            <button
              type="button"
              disabled={busy !== null}
              aria-label={`Sign out ${a}`}
              onClick={() => {
                setBusy(a);
                setError(null);
                void onSignOut(a).then((message) => {
                  setError(message);
                  setBusy(null);
                });
              }}
            >
              {busy === a ? 'Signing out…' : 'Sign out'}
            </button>
          </li>
        ))}
      </ul>
      <InlineError message={error} />
    </div>
  );
}
