import { input, t } from './procedure';

export type TodoStatus =
  | 'PROPOSED' | 'DISMISSED' | 'TODO' | 'SCHEDULED' | 'PAUSED' | 'POSTPONED' | 'REVIEW_REQUESTED' | 'RUNNING'
  | 'WAITING_FOR_USER' | 'COMPACTING' | 'STOPPING' | 'READY' | 'READY_CHECKED' | 'DONE' | 'CANCELLED'
  | 'CANCELLED_CHECKED' | 'ERROR' | 'ERROR_CHECKED' | 'ARCHIVED' | 'DELETED';
export interface Todo {
  id: string;
  projectId: string;
  content: string;
  status: TodoStatus;
  creatorId?: string;
  ownerId?: string;
  agentSettingsId?: string | null;
  groupTag?: string | null;
  starred?: boolean;
  scheduledTimestamp?: number | null;
  createdAt: number;
  updatedAt?: number;
  lastActivityAt: number;
  messageCount?: number;
  privateOwnerId?: string | null;
  contributorIds?: string[];
  parentTodoId?: string | null;
  statusRev?: number;
  autoDone?: boolean;
}
// A todo as the board's rows hold it.
export type TodoRow = Todo;
// A block of a message and a message of a todo: the keys the realtime layer patches; the
// backend's other keys pass through untouched.
export interface Block {
  id: string;
  type?: string;
  parentBlockId?: string | null;
  status?: string;
  generationCompleted?: boolean;
  content?: string;
  result?: string;
  originalContent?: string;
  modifiedContent?: string;
  initialOriginalContent?: string;
  [key: string]: unknown;
}
export interface Message {
  id: string;
  role?: string;
  userId?: string | null;
  content?: string;
  blocks: Block[];
  streaming?: boolean;
  queued?: boolean;
  [key: string]: unknown;
}
// An attachment as a message carries it (without its bytes).
export interface ComposerAttachment {
  id: string;
  uri: string;
  originalName: string;
  mimeType: string;
  fileSize: number;
  createdAt: number;
  modifiedAt: number;
  status: string;
  isPublic?: boolean;
  permissions?: number | null;
}
// A todo with its last messages, as todo.get and todo.subscribe answer.
export interface TodoDetail extends Todo {
  messages: Message[];
  // The todo page's reading of a todo.
  messageIds?: string[];
  hasMoreMessages?: boolean;
  fileChanges?: FileChange[];
  children?: Todo[];
  latestLaunchedTodoId?: string | null;
  isPublic?: boolean;
  commentsEnabled?: boolean;
  kind?: string;
  surface?: unknown;
}
// A file the todo's agent changed, as the todo page lists it.
export interface FileChange {
  path: string;
  originalContent: string;
  modifiedContent: string;
  blockId?: string | null;
  edgeId?: string | null;
}
export interface TodoPage {
  items: Todo[];
  nextCursor: number | null;
}
export interface SearchHit {
  todoId: string;
  projectId?: string;
  messageId?: string;
  snippet?: string;
}
export interface UnifiedSearchResult {
  todos: Todo[];
  hits: SearchHit[];
  warnings?: string[];
}

export const todoRouter = t.router({
  updateMessage: t.procedure.input(input<{ todoId: string; messageId: string; content: string }>()).mutation(() => ({}) as Message),
  clearBlockResult: t.procedure.input(input<{ todoId: string; blockId: string }>()).mutation(() => ({ ok: true })),
  // Deleting keeps the todo for a while: restore brings it back with the status it had.
  delete: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({ ok: true })),
  restore: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({}) as Todo),
  reportAiOutput: t.procedure.input(input<{ details: string }>()).mutation(() => ({ ok: true })),
  get: t.procedure
    .input(input<{ todoId: string; messageLimit?: number }>())
    .query(() => ({}) as TodoDetail),
  list: t.procedure
    .input(
      input<{
        projectId: string;
        agentSettingsId?: string;
        limit?: number;
        search?: string;
        starredOnly?: boolean;
        contributorIds?: string[];
        includePrivate?: boolean;
        cursor?: number | null;
      }>(),
    )
    .query(() => ({}) as TodoPage),
  update: t.procedure
    .input(input<{ todoId: string; content?: string; starred?: boolean; groupTag?: string | null; isPublic?: boolean }>())
    .mutation(() => ({}) as Todo),
  updateStatus: t.procedure.input(input<{ todoId: string; status: TodoStatus }>()).mutation(() => ({}) as Todo),
  updateAndStart: t.procedure
    .input(input<{ todoId: string; agentSettings?: string | null; content?: string; messageId?: string; autoDone?: boolean }>())
    .mutation(() => ({}) as Todo),
  subscribe: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({}) as TodoDetail),
  listChildren: t.procedure.input(input<{ todoId: string }>()).query(() => [] as Todo[]),
  searchUnified: t.procedure
    .input(input<{ query: string; projectId?: string }>())
    .query(() => ({}) as UnifiedSearchResult),
  updateAgentMapping: t.procedure
    .input(input<{ todoId: string; agentSettingsId: string }>())
    .mutation(() => ({}) as Todo),
  // The in-page assistant's thread.
  listOrchestrators: t.procedure.input(input<{ projectId: string; limit?: number }>()).query(() => [] as Todo[]),
  // Sending from the composer.
  addMessage: t.procedure
    .input(
      input<{
        todoId: string;
        projectId: string;
        content: string;
        agentSettings?: string | null;
        scheduledTimestamp?: number | null;
        attachments?: ComposerAttachment[];
        autoDone?: boolean;
        origin?: string;
      }>(),
    )
    .mutation(() => ({}) as Message),
  // The todo page: older messages.
  getMessages: t.procedure
    .input(input<{ todoId: string; before?: string; limit?: number }>())
    .query(() => ({}) as { messages: Message[]; hasMore: boolean }),
  // A shared todo, read by anyone with its address: todo.get's record, or null.
  getPublic: t.procedure
    .input(input<{ todoId: string; messageLimit?: number }>())
    .query(() => ({}) as TodoDetail | null),
});
