// The realtime layer's only way into the page's state: patching or invalidating query cache
// entries, keyed by the RPC integration's own helpers.
import { queryClient } from '../api/queryClient';
import { trpc } from '../api/trpc';
import { listedTodo, patchListedTodo, prependListedTodo } from '../api/todoLists';
import type { Block, Message, Project, TodoDetail as Todo, TodoRow } from '../api/router';

export const TODO_MESSAGE_LIMIT = 50;

export function todoKey(todoId: string) {
  return trpc.todo.get.queryKey({ todoId, messageLimit: TODO_MESSAGE_LIMIT });
}

// Every cached todo.get entry of the todo, whatever its message limit.
export function hasTodoSnapshot(todoId: string): boolean {
  return queryClient()
    .getQueriesData<Todo>({ queryKey: trpc.todo.get.queryKey({ todoId }) })
    .some(([, data]) => data != null);
}

export function cachedTodo(todoId: string): Todo | undefined {
  return queryClient()
    .getQueriesData<Todo>({ queryKey: trpc.todo.get.queryKey({ todoId }) })
    .find(([, data]) => data != null)?.[1];
}

// Writes only the entries the function changed: a write wakes every view of the entry, and a
// streamed chunk for a message that already exists must not cost a render.
export function patchEntries<T>(queryKey: readonly unknown[], fn: (old: T) => T): void {
  const qc = queryClient();
  for (const [key, old] of qc.getQueriesData<T>({ queryKey })) {
    if (old == null) continue;
    const next = fn(old);
    if (next !== old) qc.setQueryData<T>(key, next);
  }
}

export function patchTodo(todoId: string, fn: (todo: Todo) => Todo): void {
  patchEntries<Todo>(trpc.todo.get.queryKey({ todoId }), fn);
}

export function patchMessage(todoId: string, messageId: string, fn: (m: Message) => Message): void {
  patchTodo(todoId, (todo) => {
    const i = todo.messages.findIndex((m) => m.id === messageId);
    if (i < 0) return todo;
    const messages = todo.messages.slice();
    messages[i] = fn(messages[i]!);
    return { ...todo, messages };
  });
}

export function ensureMessage(todoId: string, messageId: string, fields: Partial<Message> = {}): void {
  patchTodo(todoId, (todo) =>
    todo.messages.some((m) => m.id === messageId)
      ? todo
      : { ...todo, messages: [...todo.messages, { id: messageId, blocks: [], streaming: true, ...fields }] },
  );
}

export function patchBlock(todoId: string, messageId: string, blockId: string, fn: (b: Block) => Block): void {
  patchMessage(todoId, messageId, (m) => {
    const i = m.blocks.findIndex((b) => b.id === blockId);
    if (i < 0) return m;
    const blocks = m.blocks.slice();
    blocks[i] = fn(blocks[i]!);
    return { ...m, blocks };
  });
}

// Rows of the todo in every cached list (the board's pages, a project's lists).
export function patchTodoRows(todoId: string, fn: (row: TodoRow) => TodoRow): void {
  patchListedTodo(queryClient(), null, todoId, fn);
}

export function findTodoRow(todoId: string): TodoRow | undefined {
  return listedTodo(queryClient(), null, todoId);
}

// A new row at the top of the project's unfiltered lists.
export function addTodoRow(row: TodoRow): void {
  prependListedTodo(queryClient(), row);
}

export function patchProjects(fn: (projects: Project[]) => Project[]): void {
  patchEntries<Project[]>(trpc.project.list.pathKey(), fn);
}

export function invalidate(queryKey: readonly unknown[]): void {
  void queryClient().invalidateQueries({ queryKey });
}

// Everything a payment can change: the balance and its transactions, the plan and the usage it
// allows, the saved cards (a new card may be kept), the invoices and the teams.
export function invalidateBilling(): void {
  invalidate(trpc.billing.getUsageStatus.pathKey());
  invalidate(trpc.billing.getTransactions.pathKey());
  invalidate(trpc.billing.getPaymentMethods.pathKey());
  invalidate(trpc.billing.getInvoices.pathKey());
  invalidate(trpc.billing.getBalance.pathKey());
  invalidate(trpc.billing.getSubscription.pathKey());
  invalidate(trpc.billing.getTeams.pathKey());
}
