// The data-control calls: export, other sessions, deletion, reports of AI output, and the cache.
import { rpc } from '../../../lib/api/trpc';
import { invalidateAllSessions } from '../../../lib/api/rest';
import type { QueryClient } from '@tanstack/react-query';

export const exportFileName = (now = new Date()) => `quellmoth-data-${now.toISOString().slice(0, 10)}.json`;

export async function exportData(): Promise<void> {
  const data = await rpc().user.exportData.mutate({});
  const blob = new Blob([JSON.stringify(data, null, 2)], { type: 'application/json' });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = exportFileName();
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export const revokeOtherSessions = () => invalidateAllSessions();

export const deleteAccount = () => rpc().user.deleteAccount.mutate({});

export const reportAiOutput = (details: string) => rpc().todo.reportAiOutput.mutate({ details: details.trim() });

// The temporary data this page keeps: the browser's response caches and the query cache (the
// screens on show load theirs again).
export async function clearCache(queryClient: QueryClient): Promise<void> {
  if (typeof caches !== 'undefined') {
    for (const key of await caches.keys()) await caches.delete(key);
  }
  await queryClient.resetQueries();
}
