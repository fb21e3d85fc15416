import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { GlobalAgentSettings } from '../../../lib/api/router';
import { optimistic } from './optimistic';

export function useUpdateGlobalAgentSettings() {
  const qc = useQueryClient();
  const key = trpc.agentSettings.getGlobal.queryKey({});
  const global = optimistic<GlobalAgentSettings>(qc, key, 'Failed to update global settings');
  return useMutation(
    trpc.agentSettings.updateGlobal.mutationOptions({
      onMutate: (patch) => global.apply((old) => ({ ...(old ?? {}), ...patch })),
      onError: (e, _input, context) => global.restore(e, context),
      onSuccess: (saved) => qc.setQueryData(key, saved),
    }),
  );
}
