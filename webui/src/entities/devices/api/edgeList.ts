import { trpc } from '../../../lib/api/trpc';

export const edgeListQuery = () => trpc.edge.list.queryOptions({});
