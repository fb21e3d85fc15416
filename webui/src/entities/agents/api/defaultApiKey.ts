import { trpc } from '../../../lib/api/trpc';

export const defaultApiKeyQuery = () => trpc.apiKey.getDefault.queryOptions({});
