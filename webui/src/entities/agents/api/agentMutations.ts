// The changes to the list of agents: each shows at once in the cached list and is undone when
// the backend refuses it.
import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { AgentSettings, AgentSettingsUpdates } from '../../../lib/api/router';
import { laterSaves, optimistic } from './optimistic';

const listKey = () => trpc.agentSettings.list.queryKey({});

let tempCount = 0;

// The saved record in place of the cached one of the same id.
const storeAgent = (qc: QueryClient, agent: AgentSettings) =>
  qc.setQueryData<AgentSettings[]>(listKey(), (old) => old?.map((a) => (a.id === agent.id ? agent : a)));

// The new agent is appended; `onCreated` gets its real id.
export function useCreateAgent(onCreated: (agent: AgentSettings) => void) {
  const qc = useQueryClient();
  const list = optimistic<AgentSettings[]>(qc, listKey(), 'Failed to create agent');
  return useMutation(
    trpc.agentSettings.create.mutationOptions({
      onMutate: (input) => {
        const temp: AgentSettings = { id: `temp-${++tempCount}`, name: input.name ?? 'New Agent' };
        return { ...list.apply((old) => [...(old ?? []), temp]), temp };
      },
      onError: (e, _input, context) => list.restore(e, context),
      onSuccess: (agent, _input, context) => {
        qc.setQueryData<AgentSettings[]>(listKey(), (old) => (old ?? []).map((a) => (a.id === context?.temp.id ? agent : a)));
        onCreated(agent);
      },
    }),
  );
}

export function useUpdateAgent() {
  const qc = useQueryClient();
  const list = optimistic<AgentSettings[]>(qc, listKey(), 'Failed to update agent');
  type Save = { agentSettingsId: string; updates: AgentSettingsUpdates };
  return useMutation(
    trpc.agentSettings.update.mutationOptions({
      // One save at a time, in the order the changes were made: two switches flipped quickly
      // must reach the backend in that order.
      scope: { id: 'agentSettings.update' },
      onMutate: ({ agentSettingsId, updates }: Save) => list.apply((old) => old?.map((a) => (a.id === agentSettingsId ? { ...a, ...updates } : a))),
      onError: (e, _input, context) => list.restore(e, context),
      onSuccess: (agent, input) =>
        storeAgent(
          qc,
          laterSaves<Save>(qc, trpc.agentSettings.update.mutationKey(), input)
            .filter((s) => s.agentSettingsId === agent.id)
            .reduce<AgentSettings>((a, s) => ({ ...a, ...s.updates }), agent),
        ),
    }),
  );
}

export function useDeleteAgent() {
  const qc = useQueryClient();
  const list = optimistic<AgentSettings[]>(qc, listKey(), 'Failed to delete agent');
  return useMutation(
    trpc.agentSettings.delete.mutationOptions({
      onMutate: ({ agentSettingsId }) => list.apply((old) => old?.filter((a) => a.id !== agentSettingsId)),
      onError: (e, _input, context) => list.restore(e, context),
    }),
  );
}

// The complete order for the backend: the agents as the user arranged them, then any not shown.
export function completeOrder(shown: readonly string[], all: readonly AgentSettings[]): string[] {
  return [...shown, ...all.map((a) => a.id).filter((id) => !shown.includes(id))];
}

// Moves an agent one place; quick moves build on each other, since each starts from the list in
// the cache, which the one before has already changed.
export function useMoveAgent() {
  const qc = useQueryClient();
  const list = optimistic<AgentSettings[]>(qc, listKey(), 'Failed to reorder agents');
  const reorder = useMutation(
    trpc.agentSettings.reorder.mutationOptions({
      // One save at a time, in the order the moves were made.
      scope: { id: 'agentSettings.reorder' },
      onMutate: ({ agentSettingsIds }) =>
        list.apply((old) => old && agentSettingsIds.map((id) => old.find((a) => a.id === id)).filter((a): a is AgentSettings => !!a)),
      onError: (e, _input, context) => list.restore(e, context),
    }),
  );
  return (agentSettingsId: string, by: -1 | 1) => {
    const agents = qc.getQueryData<AgentSettings[]>(listKey()) ?? [];
    const ids = agents.map((a) => a.id);
    const from = ids.indexOf(agentSettingsId);
    const to = from + by;
    if (from < 0 || to < 0 || to >= ids.length) return;
    ids.splice(to, 0, ...ids.splice(from, 1));
    reorder.mutate({ agentSettingsIds: completeOrder(ids, agents) });
  };
}

// The folders of one of the agent's edges.
export function useUpdateEdgeFolders() {
  const qc = useQueryClient();
  const list = optimistic<AgentSettings[]>(qc, listKey(), 'Failed to update edge');
  return useMutation(
    trpc.agentSettings.updateEdgeMCPConfig.mutationOptions({
      onMutate: ({ agentSettingsId, edgeId, config }) =>
        list.apply((old) =>
          old?.map((a) =>
            a.id === agentSettingsId
              ? { ...a, edgesMcpConfigs: { ...(a.edgesMcpConfigs ?? {}), [edgeId]: { enabled: true, ...(a.edgesMcpConfigs?.[edgeId] ?? {}), quelmo_edge: config } } }
              : a,
          ),
        ),
      onError: (e, _input, context) => list.restore(e, context),
      onSuccess: (agent) => storeAgent(qc, agent),
    }),
  );
}
