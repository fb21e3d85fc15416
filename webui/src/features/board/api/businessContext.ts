// The project's brand and voice as the set-up recorded them; optional to the board, which draws
// without it when it fails.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export interface BusinessContext {
  name?: string | null;
  description?: string | null;
  brandVoice?: string | null;
}

export function useBusinessContext(projectId: string, enabled: boolean) {
  return useQuery({ ...trpc.businessContext.get.queryOptions({ projectId }), enabled, retry: false, select: (c) => (c ?? null) as BusinessContext | null });
}
