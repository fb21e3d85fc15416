// The cache keys that several screens share, in the RPC integration's own form
// [path segments, {input, type}], so a key built here matches the one a hook uses.
import type { QueryClient, QueryKey } from '@tanstack/react-query';

type KeyType = 'query' | 'infinite';

export function rpcKey(path: string, input?: unknown, type: KeyType = 'query'): QueryKey {
  const meta: { input?: unknown; type: KeyType } = { type };
  if (input !== undefined) meta.input = input;
  return [path.split('.'), meta];
}

export const TODO_MESSAGE_LIMIT = 50;

export const queryKeys = {
  todo: (todoId: string) => rpcKey('todo.get', { todoId, messageLimit: TODO_MESSAGE_LIMIT }),
  todoList: (projectId: string) => rpcKey('todo.list', { projectId }, 'infinite'),
  projectList: () => rpcKey('project.list'),
  userProfile: () => rpcKey('user.profile'),
  agentSettingsList: () => rpcKey('agentSettings.list'),
  agentSettingsGlobal: () => rpcKey('agentSettings.getGlobal'),
  businessContext: (projectId: string) => rpcKey('businessContext.get', { projectId }),
  edgeList: () => rpcKey('edge.list'),
  deviceList: () => rpcKey('device.list'),
  deviceCloud: () => rpcKey('device.cloud'),
  activationOffers: () => rpcKey('activationOffer.list'),
  feed: () => rpcKey('feed.list'),
  resourceContent: (uri: string, projectId: string) => rpcKey('resource.getContent', { uri, projectId }),
  contextSummaries: (todoId: string) => rpcKey('context.getSummaries', { todoId }),
  contextInfo: (todoId: string, model: string) => rpcKey('context.getContextInfo', { todoId, model }),
  hexGrids: (projectId: string) => rpcKey('hexGrid.listGrids', { projectId }),
  hexTiles: (gridId: string) => rpcKey('hexGrid.listTiles', { gridId }),
  registryTemplates: () => rpcKey('todoRegistry.listTemplates', { category: 'all' }),
  billingUsageStatus: () => rpcKey('billing.getUsageStatus'),
  billingBalance: () => rpcKey('billing.getBalance'),
  billingSubscription: () => rpcKey('billing.getSubscription'),
  billingTeams: () => rpcKey('billing.getTeams'),
  ogImage: (url: string): QueryKey => ['og-image', url],
  verifyWorkspacePath: (a: string, b: string): QueryKey => ['verifyWorkspacePath', a, b],
  attachment: (id: string): QueryKey => ['attachment', id],
};

export function invalidateTodo(qc: QueryClient, todoId: string): Promise<void> {
  return qc.invalidateQueries({ queryKey: queryKeys.todo(todoId), exact: true });
}

// Marks the todo stale without fetching it now; the next reader fetches.
export function markTodoStale(qc: QueryClient, todoId: string): Promise<void> {
  return qc.invalidateQueries({ queryKey: queryKeys.todo(todoId), exact: true, refetchType: 'none' });
}

export function invalidateBilling(qc: QueryClient): Promise<void> {
  return Promise.all(
    [queryKeys.billingUsageStatus(), queryKeys.billingBalance(), queryKeys.billingSubscription(), queryKeys.billingTeams()].map(
      (queryKey) => qc.invalidateQueries({ queryKey }),
    ),
  ).then(() => undefined);
}
