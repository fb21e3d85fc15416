// The window in which the user connects what a snippet asked for, on the device that runs the
// snippet's commands. Its answer is whether the sign-in connected, when one finished here.
import { useEffect, useMemo, useState } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { runToolOp } from '../../../entities/tools';
import type { Connector } from '../logic/connector';
import type { PanelContext, PanelMachine } from '../../../entities/connections';
import { ProviderRow } from './CloudStorage';
import { RemoteBrowser } from './RemoteBrowser';
import { ToolCard } from './ToolCard';
import { useRemotes } from './useRemotes';
import { remoteDisplayName } from '../logic/rclone';
import '../connections.css';

export interface ConnectorRequest {
  machine: PanelMachine;
  connector: Connector;
  reason: string;
}

// true or false when this window saw the sign-in end; null when it cannot tell.
export type ConnectorResult = boolean | null;

export function ConnectorWindow({ request, context, onClose }: { request: ConnectorRequest; context: PanelContext; onClose(result: ConnectorResult): void }) {
  const [result, setResult] = useState<ConnectorResult>(null);
  return (
    <Dialog title={connectorTitle(request.connector)} className="connector-window" onClose={() => onClose(result)}>
      <ConnectorPanel request={request} context={{ ...context, onPrompt: (t) => (onClose(result), context.onPrompt(t)) }} onResult={setResult} />
      <div className="dialog-buttons">
        <button type="button" className="primary" onClick={() => onClose(result)}>
          Done
        </button>
      </div>
    </Dialog>
  );
}

export function connectorTitle(connector: Connector): string {
  return `Connect ${connector.provider?.label ?? connector.entry.label}`;
}

// What the connector's window holds, for a dialog or a floating window: why it is asked, and
// the tool's sign-in or the provider's storage on the machine.
// `asker` names who wants the connection (a snippet, or the agent that opened a window).
export function ConnectorPanel({ request, context, onResult, asker = 'This snippet' }: { request: ConnectorRequest; context: PanelContext; onResult(result: ConnectorResult): void; asker?: string }) {
  const { machine, connector, reason } = request;
  return (
    <>
      <p className="field-note">
        {reason ? <>{asker} asks to use {connector.provider?.label ?? connector.entry.label} on {machine.name}: “{reason}”</> : <>On {machine.name}.</>}
      </p>
      <div className="connections">
        {connector.provider ? (
          <ProviderConnect request={request} onResult={onResult} />
        ) : (
          <ul className="tool-cards">
            <ToolCard
              machine={machine}
              toolKey={connector.toolKey}
              entry={connector.entry}
              recorded={machine.tools?.[connector.toolKey]}
              context={context}
              autoStart
              onConnected={onResult}
            />
          </ul>
        )}
      </div>
    </>
  );
}

function ProviderConnect({ request, onResult }: { request: ConnectorRequest; onResult(r: ConnectorResult): void }) {
  const { machine, connector } = request;
  const provider = connector.provider!;
  const providers = useMemo(() => [provider], [provider]);
  const remotes = useRemotes(machine, providers);
  const [browsing, setBrowsing] = useState<string | null>(null);
  const mine = remotes.remotes.filter((r) => r.provider?.key === provider.key);
  const ready = remotes.status === 'ready';
  useEffect(() => {
    if (ready) onResult(mine.length > 0);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the result is reported when the list is read or its count changes, to the caller of the moment
  }, [ready, mine.length]);
  const [installing, setInstalling] = useState(false);
  const shown = mine.find((r) => r.name === browsing);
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
        <p>rclone is not installed on {machine.name}. It connects {provider.label} as storage the agent can read and write.</p>
        <button
          type="button"
          className="primary"
          disabled={installing}
          onClick={() => {
            setInstalling(true);
            void runToolOp(machine, 'rclone', 'install')
              .catch(() => null)
              .then(() => remotes.reload())
              .finally(() => setInstalling(false));
          }}
        >
          {installing ? 'Installing…' : 'Install rclone'}
        </button>
      </div>
    );
  }
  return (
    <>
      <ProviderRow machine={machine} provider={provider} remotes={remotes} onBrowse={setBrowsing} browsing={browsing} />
      {shown ? <RemoteBrowser machine={machine} remote={shown.name} title={remoteDisplayName(shown)} provider={provider} /> : null}
    </>
  );
}
