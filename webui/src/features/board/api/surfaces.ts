import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

// Cards the agents placed on the board; optional, so a failure is not retried and never blocks.
export const surfacesQuery = (projectId: string) => ({ ...trpc.project.surfaces.queryOptions({ projectId }), retry: false as const });
export const useSurfaces = (projectId: string | null) => useQuery({ ...surfacesQuery(projectId ?? ''), enabled: Boolean(projectId) });
