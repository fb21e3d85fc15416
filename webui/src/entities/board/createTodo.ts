import { useMutation, useQueryClient } from '@tanstack/react-query';
import { trpc } from '../../lib/api/trpc';
import { showError } from '../../components/ui/toast';
import { errorText } from '../../lib/errors';
import { prependListedTodo, removeListedTodo } from '../../lib/api/todoLists';
import type { Todo, TodoStatus } from '../../lib/api/router';
import { NEVER_MS } from '../todos';
import { useUiStore } from './uiStore';

export interface NewTodo {
  content: string;
  groupTag: string | null;
  // Start at once; otherwise the todo is created paused.
  start: boolean;
}

const statusFor = (at: number | null): TodoStatus => (at === NEVER_MS ? 'PAUSED' : at !== null ? 'SCHEDULED' : 'TODO');

// Adds a todo to a group: shown at once, before the service answers; removed again if it fails.
export function useCreateTodo(projectId: string, opts: { agentSettingsId: string | null; userId: string | null }) {
  const qc = useQueryClient();
  const create = useMutation(trpc.project.createTodo.mutationOptions());
  return (draft: NewTodo) => {
    const todoId = crypto.randomUUID();
    const scheduledTimestamp = draft.start ? null : NEVER_MS;
    const now = Date.now();
    const row: Todo = {
      id: todoId,
      projectId,
      content: draft.content,
      status: statusFor(scheduledTimestamp),
      groupTag: draft.groupTag,
      agentSettingsId: opts.agentSettingsId,
      creatorId: opts.userId ?? undefined,
      scheduledTimestamp,
      createdAt: now,
      lastActivityAt: now,
    };
    prependListedTodo(qc, row);
    // A narrowing status filter would hide the new todo.
    const { boardStatus, setUi } = useUiStore.getState();
    if (boardStatus !== 'all' && boardStatus !== 'open') setUi({ boardStatus: 'all' });
    create.mutate(
      {
        projectId,
        content: draft.content,
        agentSettings: opts.agentSettingsId,
        todoId,
        ...(draft.groupTag ? { groupTag: draft.groupTag } : {}),
        ...(scheduledTimestamp !== null ? { scheduledTimestamp } : {}),
      },
      {
        onError: (e) => {
          removeListedTodo(qc, projectId, todoId);
          showError('Error', errorText(e));
        },
      },
    );
    return todoId;
  };
}
