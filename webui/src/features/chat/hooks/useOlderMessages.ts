// Older messages from the backend, put in front of the cached todo's messages.
import { useQueryClient } from '@tanstack/react-query';
import type { TodoDetail } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { todoQuery } from '../../../entities/todos';

const PAGE = 50;

export function useOlderMessages(todoId: string) {
  const qc = useQueryClient();
  return async (before: string | undefined) => {
    const page = await qc.fetchQuery({ ...trpc.todo.getMessages.queryOptions({ todoId, before, limit: PAGE }), staleTime: 0 });
    qc.setQueryData<TodoDetail>(todoQuery(todoId).queryKey, (old) => {
      if (!old) return old;
      const known = new Set(old.messages.map((m) => m.id));
      const fresh = page.messages.filter((m) => !known.has(m.id));
      const ids = old.messageIds ? [...fresh.map((m) => m.id), ...old.messageIds.filter((id) => !fresh.some((m) => m.id === id))] : undefined;
      return { ...old, messages: [...fresh, ...old.messages], ...(ids ? { messageIds: ids } : {}), hasMoreMessages: page.hasMore };
    });
  };
}
