import { input, t } from './procedure';

export interface AppUser {
  id: string;
  email?: string;
  name?: string;
  // A picture's web address, or the id of an uploaded attachment.
  image?: string | null;
  lastProjectId?: string | null;
  projectIdToAgentId?: Record<string, string>;
  isAnonymous?: boolean;
}
export type UserSettings = Record<string, unknown>;
export interface UserProfile {
  user: AppUser;
  settings: UserSettings | null;
}

export const userRouter = t.router({
  profile: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as UserProfile),
  setDefaultProject: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  exportData: t.procedure.input(input<Record<string, never>>()).mutation(() => ({}) as unknown),
  deleteAccount: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ ok: true })),
  updateProjectAgentMapping: t.procedure
    .input(input<{ projectId: string; agentSettingsId: string }>())
    .mutation(() => ({ ok: true })),
});
