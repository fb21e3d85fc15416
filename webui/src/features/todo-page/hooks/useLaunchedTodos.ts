// The todos a todo launched, followed live: a launch or a child's status arrives over the realtime
// channel into this list, while the todo's own record only knew them when it was loaded.
import { useMemo } from 'react';
import { useQuery } from '@tanstack/react-query';
import type { Todo } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import type { TodoRecord } from './useTodoRecord';

export function useLaunchedTodos(todoId: string, todo: TodoRecord | undefined, readOnly: boolean): Todo[] {
  const launched = useQuery({ ...trpc.todo.listChildren.queryOptions({ todoId }), enabled: !readOnly && !!todo });
  return useMemo(() => (launched.data as Todo[] | undefined) ?? todo?.children ?? [], [launched.data, todo?.children]);
}
