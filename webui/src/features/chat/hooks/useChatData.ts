// What the conversation of a todo is drawn from: the todo, its compaction summaries, its comments
// (a shared todo's), the todo that started it, and the project's members (teammates' names and
// pictures; a read-only reader is no member and asks nothing of the project).
import { useQuery } from '@tanstack/react-query';
import type { ChatComment } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { projectMembersQuery } from '../../../entities/projects';
import { todoQuery } from '../../../entities/todos';
import type { CompactionSummary } from '../logic/dividers';
import type { ChatTodo } from '../logic/messages';

export function useChatData(todoId: string, readOnly: boolean) {
  const todo = useQuery(todoQuery(todoId)).data as ChatTodo | undefined;
  const summaries = useQuery({ ...trpc.context.getSummaries.queryOptions({ todoId }), enabled: !readOnly });
  const shared = !!todo?.isPublic;
  const comments = useQuery({ ...trpc.comment.list.queryOptions({ todoId }), enabled: shared });
  const parent = useQuery({ ...todoQuery(todo?.parentTodoId ?? ''), enabled: !!todo?.parentTodoId });
  const members = useQuery({ ...projectMembersQuery(todo?.projectId ?? ''), enabled: !readOnly && !!todo?.projectId });
  return {
    todo,
    shared,
    summaries: summaries.data as CompactionSummary[] | undefined,
    comments: comments.data as ChatComment[] | undefined,
    commentsLoading: shared && comments.isPending,
    parentContent: parent.data?.content,
    members: readOnly ? undefined : members.data,
  };
}
