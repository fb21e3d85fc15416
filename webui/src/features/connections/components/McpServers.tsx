// The machine's MCP servers (through mcporter): the list, a server's tools, adding one by hand,
// removing one, and asking the agent to integrate one.
import { useCallback, useEffect, useState } from 'react';
import { failOnExit, parseJsonStdout, runCommand, useMachineIdentity } from '../../../lib/device';
import {
  addServerCommand,
  canAddServer,
  listServersCommand,
  MCP_ADD_MS,
  MCP_LIST_MS,
  MCP_OPEN_MS,
  MCP_REMOVE_MS,
  openServerCommand,
  parseServers,
  parseServerTools,
  removable,
  removeServerCommand,
  serverTarget,
  type McpServer,
  type McpTools,
} from '../logic/mcp';
import { mcpIntegrateRequest } from '../logic/prompts';
import { errorText } from '../../../lib/errors';
import type { PanelContext, PanelMachine } from '../../../entities/connections';
import { InlineError } from '../../../components/InlineError';

export function McpServers({ machine, context, onInstall }: { machine: PanelMachine; context: PanelContext; onInstall(key: string): void }) {
  const target = useMachineIdentity(machine);
  const [servers, setServers] = useState<McpServer[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [missing, setMissing] = useState(false);
  const [open, setOpen] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  const load = useCallback(async () => {
    setError(null);
    try {
      const r = await runCommand(target, listServersCommand(), { timeoutMs: MCP_LIST_MS });
      if (r.exitCode === 127) return setMissing(true);
      setMissing(false);
      failOnExit(r, 'mcporter');
      setServers(parseServers(parseJsonStdout(r.stdout, 'mcporter')));
    } catch (e) {
      setServers((s) => s ?? []);
      setError(errorText(e));
    }
  }, [target]);
  useEffect(() => {
    void load();
  }, [load]);

  if (missing) {
    return (
      <div className="empty-state">
        <p>mcporter is not installed on {machine.name}. The agent reaches MCP servers through it.</p>
        <button type="button" className="primary" onClick={() => onInstall('mcporter')}>
          Install mcporter
        </button>
      </div>
    );
  }
  if (servers === null) {
    return (
      <p className="field-note" aria-busy="true">
        Reading the MCP servers on {machine.name}…
      </p>
    );
  }
  return (
    <div className="mcp">
      <InlineError message={error} />
      {servers.length === 0 && !error ? <p className="field-note">No MCP servers on {machine.name} yet.</p> : null}
      <ul className="mcp-list" aria-label="MCP servers">
        {servers.map((s) => (
          <ServerRow
            key={s.name}
            machine={machine}
            server={s}
            open={open === s.name}
            onToggle={() => setOpen(open === s.name ? null : s.name)}
            onRemoved={load}
            onAsk={() => context.onPrompt(mcpIntegrateRequest(s.name, machine))}
          />
        ))}
      </ul>
      {adding ? (
        <AddServer machine={machine} onClose={() => setAdding(false)} onAdded={load} />
      ) : (
        <button type="button" onClick={() => setAdding(true)}>
          Add manually
        </button>
      )}
    </div>
  );
}

function ServerRow({ machine, server, open, onToggle, onRemoved, onAsk }: { machine: PanelMachine; server: McpServer; open: boolean; onToggle(): void; onRemoved(): Promise<void>; onAsk(): void }) {
  const target = useMachineIdentity(machine);
  const [tools, setTools] = useState<McpTools | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    let live = true;
    setTools(null);
    runCommand(target, openServerCommand(server.name), { timeoutMs: MCP_OPEN_MS })
      .then((r) => live && setTools(parseServerTools(r.stdout)))
      .catch((e: unknown) => live && setTools({ status: 'error', tools: [], error: errorText(e) }));
    return () => {
      live = false;
    };
  }, [open, server.name, target]);

  const remove = async () => {
    setBusy(true);
    setError(null);
    try {
      const r = await runCommand(target, removeServerCommand(server.name), { timeoutMs: MCP_REMOVE_MS });
      failOnExit(r, 'mcporter');
      await onRemoved();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <li className="mcp-server" aria-label={server.name}>
      <div className="mcp-head">
        <button type="button" className="link-button mcp-name" aria-expanded={open} onClick={onToggle}>
          {server.name}
        </button>
        <code className="mcp-target">{serverTarget(server)}</code>
      </div>
      {open ? (
        <div className="mcp-body">
          {tools === null ? (
            <p className="field-note" aria-busy="true">
              Asking {server.name} for its tools…
            </p>
          ) : tools.status === 'ok' ? (
            tools.tools.length ? (
              <ul className="mcp-tools" aria-label={`Tools of ${server.name}`}>
                {tools.tools.map((t) => (
                  <li key={t.name}>
                    <code>{t.name}</code>
                    {t.description ? <span className="field-note"> {t.description}</span> : null}
                  </li>
                ))}
              </ul>
            ) : (
              <p className="field-note">The server offers no tools.</p>
            )
          ) : (
            <p className="inline-error" role="alert">
              {tools.error}
            </p>
          )}
          <div className="row-buttons">
            <button type="button" onClick={onAsk}>
              Ask the agent to integrate this MCP server
            </button>
            {removable(server) ? (
              <button type="button" className="danger" disabled={busy} onClick={() => void remove()}>
                {busy ? 'Removing…' : 'Remove server'}
              </button>
            ) : (
              <span className="field-note">Comes from {server.source}; remove it there.</span>
            )}
          </div>
          <InlineError message={error} />
        </div>
      ) : null}
    </li>
  );
}

function AddServer({ machine, onClose, onAdded }: { machine: PanelMachine; onClose(): void; onAdded(): Promise<void> }) {
  const [name, setName] = useState('');
  const [targetText, setTargetText] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ok = canAddServer(name, targetText);

  const submit = async () => {
    if (!ok) return;
    setBusy(true);
    setError(null);
    try {
      const r = await runCommand({ kind: machine.kind, id: machine.id }, addServerCommand(name, targetText), { timeoutMs: MCP_ADD_MS });
      failOnExit(r, 'mcporter');
      await onAdded();
      onClose();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="mcp-add"
      aria-label="Add an MCP server"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <div className="field-row">
        <label className="field">
          <span className="field-label">Name</span>
          <input value={name} placeholder="linear" onChange={(e) => setName(e.target.value)} aria-invalid={name !== '' && !canAddServer(name, 'x')} />
        </label>
        <label className="field">
          <span className="field-label">Address or command</span>
          <input value={targetText} placeholder="https://mcp.example.com/sse" onChange={(e) => setTargetText(e.target.value)} />
        </label>
      </div>
      <p className="field-note">A name starts with a letter, digit or "_" and has only letters, digits, "_", "." and "-".</p>
      <InlineError message={error} />
      <div className="row-buttons">
        <button type="submit" className="primary" disabled={!ok || busy}>
          {busy ? 'Adding…' : 'Add server'}
        </button>
        <button type="button" onClick={onClose}>
          Cancel
        </button>
      </div>
    </form>
  );
}
