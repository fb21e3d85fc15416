// The shape of the backend's RPC procedures this web UI calls, for typing only: this file is
// imported with `import type` and never reaches the bundle. Later screens add their procedures.
import { initTRPC } from '@trpc/server';

const t = initTRPC.create();
const input = <T>() => (v: unknown) => v as T;

export interface AppUser {
  id: string;
  email?: string;
  name?: string;
  lastProjectId?: string | null;
  projectIdToAgentId?: Record<string, string>;
  isAnonymous?: boolean;
}
export type UserSettings = Record<string, unknown>;
export interface UserProfile {
  user: AppUser;
  settings: UserSettings | null;
}
export interface BillingInfoResult {
  addressValid?: boolean;
  vatNumber?: string | null;
  vatStatus?: string | null;
}

// The records the realtime layer patches in the cache; the backend's other keys pass through
// untouched.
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
export interface TodoRow {
  id: string;
  projectId: string;
  agentSettingsId?: string | null;
  status: string;
  content: string;
  messageCount?: number;
  groupTag?: string | null;
  privateOwnerId?: string | null;
  createdAt?: string | number;
  lastActivityAt?: string | number;
  scheduledTimestamp?: number;
  contributorIds?: string[];
  parentTodoId?: string | null;
  statusRev?: number;
  autoDone?: boolean;
}
export interface Todo extends TodoRow {
  messages: Message[];
  summaries?: { timestamp?: unknown; messageIds?: unknown }[];
}
export interface TodoPage {
  items: TodoRow[];
  nextCursor?: string | null;
}
export interface Project {
  id: string;
  name?: string;
  todoIds?: string[];
  [key: string]: unknown;
}
export interface Device {
  id: string;
  status?: string;
  identity?: { sandboxId?: string } | null;
  [key: string]: unknown;
}
export interface Edge {
  id: string;
  status?: string;
  [key: string]: unknown;
}

const appRouter = t.router({
  enroll: t.router({
    mint: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ token: '' })),
  }),
  user: t.router({
    profile: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as UserProfile),
    updateProjectAgentMapping: t.procedure
      .input(input<{ projectId: string; agentSettingsId: string }>())
      .mutation(() => ({ ok: true })),
  }),
  todo: t.router({
    get: t.procedure
      .input(input<{ todoId: string; messageLimit?: number }>())
      .query(() => ({}) as Todo),
    list: t.procedure
      .input(input<{ projectId: string; agentSettingsId?: string; limit?: number; search?: string; cursor?: string | null }>())
      .query(() => ({}) as TodoPage),
    listChildren: t.procedure.input(input<{ todoId: string }>()).query(() => [] as TodoRow[]),
    subscribe: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({}) as Todo),
  }),
  project: t.router({
    list: t.procedure.input(input<Record<string, never> | void>()).query(() => [] as Project[]),
    groups: t.procedure.input(input<{ projectId: string }>()).query(() => [] as unknown[]),
    surfaces: t.procedure.input(input<{ projectId: string }>()).query(() => [] as unknown[]),
    subscribe: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  }),
  comment: t.router({
    list: t.procedure.input(input<{ todoId: string }>()).query(() => [] as unknown[]),
  }),
  context: t.router({
    getSummaries: t.procedure.input(input<{ todoId: string }>()).query(() => [] as unknown[]),
    getContextInfo: t.procedure
      .input(input<{ todoId: string; model?: string }>())
      .query(() => ({}) as { usedTokens?: number; contextWindow?: number; model?: string }),
  }),
  device: t.router({
    list: t.procedure.input(input<Record<string, never> | void>()).query(() => [] as Device[]),
    cloud: t.procedure.input(input<Record<string, never> | void>()).query(() => null as Device | null),
  }),
  edge: t.router({
    list: t.procedure.input(input<Record<string, never> | void>()).query(() => [] as Edge[]),
  }),
  agentSettings: t.router({
    list: t.procedure.input(input<Record<string, never> | void>()).query(() => [] as unknown[]),
  }),
  businessContext: t.router({
    get: t.procedure.input(input<{ projectId: string }>()).query(() => null as unknown),
  }),
  resource: t.router({
    getContent: t.procedure.input(input<{ uri: string; projectId: string }>()).query(() => null as unknown),
  }),
  hexGrid: t.router({
    listGrids: t.procedure.input(input<{ projectId: string }>()).query(() => [] as unknown[]),
  }),
  feed: t.router({
    list: t.procedure.input(input<Record<string, never> | void>()).query(() => [] as unknown[]),
    markRead: t.procedure.input(input<{ scope: string; seqs: number[] }>()).mutation(() => ({ ok: true })),
  }),
  activationOffer: t.router({
    list: t.procedure.input(input<Record<string, never> | void>()).query(() => [] as unknown[]),
  }),
  billing: t.router({
    getUsageStatus: t.procedure.input(input<Record<string, never> | void>()).query(() => ({}) as unknown),
    getBalance: t.procedure.input(input<Record<string, never> | void>()).query(() => ({}) as unknown),
    getSubscription: t.procedure.input(input<Record<string, never> | void>()).query(() => ({}) as unknown),
    getTeams: t.procedure.input(input<Record<string, never> | void>()).query(() => ({}) as unknown),
  }),
  settings: t.router({
    getUserSettings: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as UserSettings),
    updateUserSettings: t.procedure
      .input(input<{ settings: UserSettings }>())
      .mutation(() => ({}) as UserSettings),
    updateBillingInfo: t.procedure
      .input(input<Record<string, unknown>>())
      .mutation(() => ({}) as BillingInfoResult),
  }),
});

export type AppRouter = typeof appRouter;
