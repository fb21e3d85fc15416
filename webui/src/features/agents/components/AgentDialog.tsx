// The agent settings dialog: the user's agents and the global defaults on the left, the focused
// one's settings on the right. Its open state and focus live in the page address.
import { useState } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { createLogger } from '../../../lib/logger';
import type { AgentSettingsUpdates } from '../../../lib/api/router';
import { useAppUser, useAuthStore, useUserSettings } from '../../../entities/auth';
import { useTodo } from '../../../entities/todos';
import {
  useAgentSettingsList,
  useGlobalAgentSettings,
  useCreateAgent,
  useDeleteAgent,
  useMoveAgent,
  useUpdateAgent,
  useUpdateEdgeFolders,
  useUpdateGlobalAgentSettings,
  useUpdateTodoAgent,
  GLOBAL_AGENT_ID,
  useAgentDialogAddress,
  useMachineCatalogue,
} from '../../../entities/agents';
import { AgentEditor, agentName } from './AgentEditor';
import { ExportDialog } from './ExportDialog';

const log = createLogger('agents');

function DeleteConfirm({ onCancel, onConfirm }: { onCancel: () => void; onConfirm: () => void }) {
  return (
    <ConfirmDialog title="Delete this agent?" confirmLabel="Delete" onCancel={onCancel} onConfirm={onConfirm}>
      <p>This permanently removes the agent and its configuration. This action cannot be undone.</p>
    </ConfirmDialog>
  );
}

export function AgentDialog({ todoId, projectId }: { todoId: string | null; projectId: string | null }) {
  const address = useAgentDialogAddress();
  if (address.value === null) return null;
  return <AgentDialogOpen todoId={todoId} projectId={projectId} address={address} />;
}

function AgentDialogOpen({
  todoId,
  projectId,
  address,
}: {
  todoId: string | null;
  projectId: string | null;
  address: ReturnType<typeof useAgentDialogAddress>;
}) {
  const list = useAgentSettingsList();
  const global = useGlobalAgentSettings();
  const catalogue = useMachineCatalogue();
  const todo = useTodo(todoId);
  const user = useAppUser();
  const exportable = Boolean(useUserSettings((s) => s?.['showAgentJsonExport']));
  const [confirming, setConfirming] = useState(false);
  const [exporting, setExporting] = useState(false);

  const create = useCreateAgent((agent) => address.focus(agent.id));
  const update = useUpdateAgent();
  const remove = useDeleteAgent();
  const move = useMoveAgent();
  const updateGlobal = useUpdateGlobalAgentSettings();
  const edgeFolders = useUpdateEdgeFolders();
  const todoAgent = useUpdateTodoAgent();

  const agents = list.data ?? [];
  const inUse = todoId ? (todo.data?.agentSettingsId ?? null) : projectId ? (user?.projectIdToAgentId?.[projectId] ?? null) : null;
  const wanted = address.value === 'open' ? (inUse ?? agents[0]?.id ?? GLOBAL_AGENT_ID) : address.value;
  const focused = agents.find((a) => a.id === wanted) ?? null;
  const focusedId = focused ? focused.id : wanted === GLOBAL_AGENT_ID || agents.length === 0 ? GLOBAL_AGENT_ID : (agents[0]?.id ?? GLOBAL_AGENT_ID);
  const agent = focusedId === GLOBAL_AGENT_ID ? null : (agents.find((a) => a.id === focusedId) ?? null);

  const select = (id: string) => {
    if (todoId) todoAgent.mutate({ todoId, agentSettingsId: id });
    else if (projectId) void useAuthStore.getState().updateProjectAgentMapping(projectId, id);
    else log.error('No view selected');
  };
  const save = (patch: AgentSettingsUpdates) => {
    if (agent) update.mutate({ agentSettingsId: agent.id, updates: patch });
    else {
      const { name: _name, color: _color, contextDocuments: _docs, ...globalPatch } = patch;
      updateGlobal.mutate(globalPatch);
    }
  };
  const saveEdgeFolders = (edgeId: string, paths: string[]) => {
    if (agent) edgeFolders.mutate({ agentSettingsId: agent.id, edgeId, mcpName: 'quelmo_edge', config: { workspacePaths: paths } });
    else {
      const configs = global.data?.edgesMcpConfigs ?? {};
      updateGlobal.mutate({ edgesMcpConfigs: { ...configs, [edgeId]: { ...(configs[edgeId] ?? {}), quelmo_edge: { workspacePaths: paths } } } });
    }
  };
  const last = agents.length <= 1;

  const actions = (
    <>
      {agent ? (
        <button type="button" className="primary" disabled={agent.id === inUse || agent.id.startsWith('temp-')} onClick={() => select(agent.id)}>
          {agent.id === inUse ? 'In use' : todoId ? 'Use for this todo' : projectId ? 'Use in this project' : 'Use this agent'}
        </button>
      ) : null}
      {exportable ? (
        <button type="button" onClick={() => setExporting(true)}>
          Export JSON
        </button>
      ) : null}
      {agent ? (
        <button type="button" className="danger" disabled={last} title={last ? 'Cannot delete the last agent.' : undefined} onClick={() => setConfirming(true)}>
          Delete agent
        </button>
      ) : null}
    </>
  );

  return (
    <Dialog title="Agents" className="agent-dialog" onClose={address.close}>
      <div className="agent-dialog-body">
        <nav className="agent-list" aria-label="Agents">
          <button
            type="button"
            className="agent-list-item"
            aria-current={focusedId === GLOBAL_AGENT_ID ? 'true' : undefined}
            onClick={() => address.focus(GLOBAL_AGENT_ID)}
          >
            <span className="agent-dot agent-dot-global" aria-hidden="true" />
            <span className="agent-list-text">
              <span className="agent-list-name">Global Defaults</span>
              <span className="agent-list-meta">For every agent</span>
            </span>
          </button>
          {list.isPending ? (
            <div className="agent-list-loading" aria-busy="true" aria-label="Loading agents">
              <div className="row-skeleton" />
              <div className="row-skeleton" />
            </div>
          ) : list.isError ? (
            <div className="sidebar-note" role="alert">
              <p>Could not load the agents.</p>
              <button type="button" onClick={() => void list.refetch()}>
                Retry
              </button>
            </div>
          ) : (
            <ul aria-label="Your agents">
              {agents.map((a, i) => (
                <li key={a.id} className="agent-list-row">
                  <button
                    type="button"
                    className="agent-list-item"
                    aria-current={a.id === focusedId ? 'true' : undefined}
                    onClick={() => address.focus(a.id)}
                  >
                    <span className="agent-dot" style={a.color ? { background: a.color } : undefined} aria-hidden="true" />
                    <span className="agent-list-text">
                      <span className="agent-list-name">{agentName(a)}</span>
                      {a.id === inUse ? <span className="agent-list-meta">In use</span> : null}
                    </span>
                  </button>
                  <span className="agent-move">
                    <button type="button" className="icon-button" aria-label={`Move ${agentName(a)} up`} disabled={i === 0} onClick={() => move(a.id, -1)}>
                      ↑
                    </button>
                    <button
                      type="button"
                      className="icon-button"
                      aria-label={`Move ${agentName(a)} down`}
                      disabled={i === agents.length - 1}
                      onClick={() => move(a.id, 1)}
                    >
                      ↓
                    </button>
                  </span>
                </li>
              ))}
            </ul>
          )}
          <button type="button" className="agent-new" onClick={() => create.mutate({})} disabled={create.isPending}>
            + New agent
          </button>
        </nav>
        <div className="agent-pane">
          {global.isPending && !agent ? (
            <p className="field-note" aria-busy="true">
              Loading the global defaults…
            </p>
          ) : (
            <AgentEditor
              key={focusedId}
              agent={agent}
              global={global.data ?? null}
              catalogue={catalogue}
              save={save}
              saveEdgeFolders={saveEdgeFolders}
              actions={actions}
            />
          )}
        </div>
      </div>
      {confirming && agent ? (
        <DeleteConfirm
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            const next = agents.find((a) => a.id !== agent.id);
            remove.mutate({ agentSettingsId: agent.id });
            if (next) address.focus(next.id);
          }}
        />
      ) : null}
      {exporting ? (
        <ExportDialog
          fileName={agent ? `agent-${agent.id}.json` : 'global-defaults.json'}
          value={agent ?? global.data ?? {}}
          onClose={() => setExporting(false)}
        />
      ) : null}
    </Dialog>
  );
}
