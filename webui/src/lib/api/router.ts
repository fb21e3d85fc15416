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

export interface Project {
  id: string;
  name: string;
}

export interface ClaimPreview {
  seedProjectId: string;
  name?: string | null;
  gift?: unknown;
  activationPackage?: unknown;
}
export interface Share {
  id: string;
  text: string;
}
export interface TodoTemplate {
  id: string;
  name: string;
  description?: string | null;
  body?: string | null;
  requirements?: string[];
}

const appRouter = t.router({
  claim: t.router({
    preview: t.procedure.input(input<{ token: string }>()).query(() => ({}) as ClaimPreview),
    redeem: t.procedure.input(input<{ token: string }>()).mutation(() => ({}) as { newProjectId: string }),
  }),
  project: t.router({
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Project[]),
  }),
  share: t.router({
    get: t.procedure.input(input<{ id: string }>()).query(() => ({}) as Share),
  }),
  todoRegistry: t.router({
    listTemplates: t.procedure
      .input(input<{ category: string }>())
      .query(() => [] as TodoTemplate[]),
  }),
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
      .query(() => ({}) as { id: string; projectId?: string | null; messages: unknown[] }),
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
