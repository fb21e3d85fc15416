import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { GlobalAgentSettings } from '../../../lib/api/router';
import { laterSaves, optimistic } from './optimistic';

export function useUpdateGlobalAgentSettings() {
  const qc = useQueryClient();
  const key = trpc.agentSettings.getGlobal.queryKey({});
  const global = optimistic<GlobalAgentSettings>(qc, key, 'Failed to update global settings');
  return useMutation(
    trpc.agentSettings.updateGlobal.mutationOptions({
      scope: { id: 'agentSettings.updateGlobal' },
      onMutate: (patch) => global.apply((old) => ({ ...(old ?? {}), ...patch })),
      onError: (e, _input, context) => global.restore(e, context),
      onSuccess: (saved, patch) =>
        qc.setQueryData(
          key,
          laterSaves<typeof patch>(qc, trpc.agentSettings.updateGlobal.mutationKey(), patch).reduce<GlobalAgentSettings>((g, p) => ({ ...g, ...p }), saved),
        ),
    }),
  );
}
