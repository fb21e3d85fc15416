// Cloud storage on this machine: rclone's remotes grouped by provider, connecting another
// account, disconnecting, and browsing a remote.
import { useMemo, useState } from 'react';
import { failOnExit, runCommand } from '../../../lib/device';
import { toolEntry } from '../../../entities/tools';
import { deleteRemoteCommand, OWN_STORAGE_TYPE, providersOf, remoteDisplayName, type RcloneProvider, type Remote } from '../logic/rclone';
import { errorText } from '../../../lib/errors';
import type { PanelMachine } from '../../../entities/connections';
import { OauthConnect } from './OauthConnect';
import { RemoteBrowser } from './RemoteBrowser';
import { S3Connect } from './S3Connect';
import { useRemotes, type RemotesState } from './useRemotes';
import { InlineError } from '../../../components/InlineError';

export function CloudStorage({ machine, onInstall }: { machine: PanelMachine; onInstall(key: string): void }) {
  const providers = useMemo(() => providersOf(toolEntry('rclone')), []);
  const remotes = useRemotes(machine, providers);
  const [browsing, setBrowsing] = useState<string | null>(null);

  if (remotes.status === 'loading') {
    return (
      <p className="field-note" aria-busy="true">
        Reading the storage connected on {machine.name}…
      </p>
    );
  }
  if (remotes.status === 'missing') {
    return (
      <div className="empty-state">
        <p>rclone is not installed on {machine.name}. It connects cloud drives and object storage the agent can read and write.</p>
        <button type="button" className="primary" onClick={() => onInstall('rclone')}>
          Install rclone
        </button>
      </div>
    );
  }
  const shown = browsing ? remotes.remotes.find((r) => r.name === browsing) : null;
  return (
    <div className="cloud-storage">
      {remotes.status === 'error' ? (
        <div className="inline-error" role="alert">
          <p>{remotes.error}</p>
          <button type="button" onClick={() => void remotes.reload()}>
            Try again
          </button>
        </div>
      ) : null}
      {providers.map((p) => (
        <ProviderRow key={p.key} machine={machine} provider={p} remotes={remotes} onBrowse={setBrowsing} browsing={browsing} />
      ))}
      <OtherRemotes remotes={remotes.remotes.filter((r) => !r.provider && r.type !== OWN_STORAGE_TYPE)} onBrowse={setBrowsing} browsing={browsing} />
      {shown ? <RemoteBrowser key={shown.name} machine={machine} remote={shown.name} title={remoteDisplayName(shown)} provider={shown.provider} /> : null}
    </div>
  );
}

function RemoteLine({ remote, account, onBrowse, browsing, onDisconnect, busy }: { remote: Remote; account?: string; onBrowse(name: string | null): void; browsing: string | null; onDisconnect?: () => void; busy?: boolean }) {
  const name = remoteDisplayName(remote);
  return (
    <li className="remote" aria-label={name}>
      <span className="remote-name">{name}</span>
      {account && !name.includes(account) ? <span className="field-note">{account}</span> : null}
      <span className="remote-actions">
        <button type="button" aria-pressed={browsing === remote.name} onClick={() => onBrowse(browsing === remote.name ? null : remote.name)}>
          {browsing === remote.name ? 'Close' : 'Browse'}
        </button>
        {onDisconnect ? (
          <button type="button" onClick={onDisconnect} disabled={busy}>
            Disconnect
          </button>
        ) : null}
      </span>
    </li>
  );
}

export function ProviderRow({ machine, provider, remotes, onBrowse, browsing }: { machine: PanelMachine; provider: RcloneProvider; remotes: RemotesState; onBrowse(n: string | null): void; browsing: string | null }) {
  const mine = remotes.remotes.filter((r) => r.provider?.key === provider.key);
  const [adding, setAdding] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const disconnect = async (names: string[]) => {
    setBusy(true);
    setError(null);
    try {
      for (const n of names) {
        const r = await runCommand({ kind: machine.kind, id: machine.id }, deleteRemoteCommand(n), { timeoutMs: 15_000 });
        failOnExit(r, 'rclone');
        if (browsing === n) onBrowse(null);
      }
    } catch (e) {
      setError(errorText(e));
    }
    await remotes.refreshAll();
    setBusy(false);
  };

  return (
    <section className="provider" aria-label={provider.label}>
      <header className="provider-head">
        <h4>{provider.label}</h4>
        <span className="cap-badge" data-state={mine.length ? 'allow' : 'deny'}>
          {mine.length ? `${mine.length} connected` : 'Not connected'}
        </span>
        {mine.length > 1 ? (
          <button type="button" className="link-button" disabled={busy} onClick={() => void disconnect(mine.map((r) => r.name))}>
            Disconnect all
          </button>
        ) : null}
      </header>
      {mine.length ? (
        <ul className="remotes">
          {mine.map((r) => (
            <RemoteLine key={r.name} remote={r} account={remotes.accounts[r.name]} onBrowse={onBrowse} browsing={browsing} busy={busy} onDisconnect={() => void disconnect([r.name])} />
          ))}
        </ul>
      ) : null}
      {provider.authType === 'oauth' ? (
        <OauthConnect machine={machine} provider={provider} hasAccount={mine.length > 0} onConnected={remotes.refreshAll} />
      ) : adding ? (
        <S3Connect machine={machine} onConnected={remotes.refreshAll} onClose={() => setAdding(false)} />
      ) : (
        <button type="button" className="primary" onClick={() => setAdding(true)}>
          {mine.length ? `+ Add ${provider.label} account` : `Connect ${provider.label}`}
        </button>
      )}
      <InlineError message={error} />
    </section>
  );
}

function OtherRemotes({ remotes, onBrowse, browsing }: { remotes: Remote[]; onBrowse(n: string | null): void; browsing: string | null }) {
  if (!remotes.length) return null;
  return (
    <section className="provider" aria-label="Other storage">
      <header className="provider-head">
        <h4>Other storage</h4>
      </header>
      <ul className="remotes">
        {remotes.map((r) => (
          <RemoteLine key={r.name} remote={r} onBrowse={onBrowse} browsing={browsing} />
        ))}
      </ul>
    </section>
  );
}
