import { input, t } from './procedure';

export interface ChatComment {
  id: string;
  messageId: string;
  authorId: string;
  content: string;
  createdAt: number;
  editedAt?: number | null;
  quote?: { exact: string } | null;
  resolved?: boolean;
  authorName?: string | null;
  authorPicture?: string | null;
}

// Read by views of later screens; the realtime layer patches or refreshes them.
export const commentRouter = t.router({
  list: t.procedure.input(input<{ todoId: string }>()).query(() => [] as ChatComment[]),
  // The todo page's comment writes and rights.
  add: t.procedure.input(input<{ todoId: string; messageId: string; content: string; quote?: { exact: string } | null }>()).mutation(() => ({}) as ChatComment),
  edit: t.procedure.input(input<{ todoId: string; commentId: string; content: string }>()).mutation(() => ({}) as ChatComment),
  delete: t.procedure.input(input<{ todoId: string; commentId: string }>()).mutation(() => ({ ok: true })),
  resolve: t.procedure.input(input<{ todoId: string; messageId: string; resolved: boolean }>()).mutation(() => ({ ok: true })),
});
