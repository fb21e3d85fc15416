import { trpc } from '../../../lib/api/trpc';

export const deviceListQuery = () => trpc.device.list.queryOptions({});
