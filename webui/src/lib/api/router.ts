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
      .query(() => ({}) as { id: string; messages: unknown[] }),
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
