// The page's todo, followed live: the user's own through its query, a shared one (read-only)
// through the shared query, which also fills the todo query's entry.
import { useQuery } from '@tanstack/react-query';
import type { FileChange, Message, Todo } from '../../../lib/api/router';
import { useTodoSubscription } from '../../../lib/realtime';
import { todoQuery } from '../../../entities/todos';
import { useSharedTodo } from '../api/sharedTodo';

export type TodoRecord = Todo & {
  fileChanges?: FileChange[];
  children?: Todo[];
  latestLaunchedTodoId?: string | null;
  surface?: unknown;
  messages: Message[];
};

export function useTodoRecord(todoId: string, readOnly: boolean) {
  const own = useQuery({ ...todoQuery(todoId), enabled: !readOnly });
  const shared = useSharedTodo(todoId, readOnly);
  const query = readOnly ? shared : own;
  useTodoSubscription(readOnly ? null : todoId);
  return { query, todo: (query.data ?? undefined) as TodoRecord | undefined };
}
