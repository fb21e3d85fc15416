// What every tool reads: the bound project, the signed-in user, the query cache with the board's
// entries, the composer hosting the session and whether the session still runs.
import type { QueryClient } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';
import type { Todo } from '../../../lib/api/router';
import { todoListQuery } from '../../../entities/todos';
import type { ToolResult } from '../engine/types';

export interface ComposerHost {
  // Creates a todo for a fresh sub-agent; starts it unless `start` is false. Answers its id.
  createTodo(content: string, start: boolean): Promise<string>;
}

export interface ToolContext {
  projectId: string;
  userId: string | null;
  queryClient: QueryClient;
  composer(): ComposerHost | null;
  sessionRunning(): boolean;
}

export const ok = (text: string, displayText?: string): ToolResult => ({ text, ok: true, ...(displayText ? { displayText } : {}) });
export const fail = (text: string): ToolResult => ({ text, ok: false });

export const str = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

// The board's todos as the cache holds them.
export function boardTodos(ctx: ToolContext): Todo[] {
  const data = ctx.queryClient.getQueryData(todoListQuery(ctx.projectId).queryKey);
  return data?.pages.flatMap((p) => p.items) ?? [];
}

export const findTodo = (ctx: ToolContext, todoId: string): Todo | undefined => boardTodos(ctx).find((t) => t.id === todoId);

// A todo as the tools' texts name it: its first line, cut to 60 characters.
export function todoName(todo: Pick<Todo, 'content'> | undefined, fallback = 'that todo'): string {
  const line = todo?.content.split('\n')[0]?.trim() ?? '';
  if (!line) return fallback;
  return line.length > 60 ? `${line.slice(0, 57)}…` : line;
}

export const nameOf = (ctx: ToolContext, todoId: string) => todoName(findTodo(ctx, todoId), `todo ${todoId.slice(0, 8)}`);

// The board reads the list and the groups; a change the socket does not announce refreshes them.
export function refreshBoard(ctx: ToolContext): void {
  void ctx.queryClient.invalidateQueries({ queryKey: trpc.todo.list.pathKey() });
  void ctx.queryClient.invalidateQueries({ queryKey: trpc.project.groups.queryKey({ projectId: ctx.projectId }) });
}

export const requireTodoId = (args: Record<string, unknown>): string => {
  const id = str(args.todoId);
  if (!id) throw new Error('Missing todoId.');
  return id;
};
