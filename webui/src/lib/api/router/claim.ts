import { input, t } from './procedure';

export interface ClaimPreview {
  seedProjectId: string;
  name?: string | null;
  gift?: unknown;
  activationPackage?: unknown;
}

export const claimRouter = t.router({
  mint: t.procedure.input(input<{ projectId: string; name?: string }>()).mutation(() => ({}) as { token: string }),
  preview: t.procedure.input(input<{ token: string }>()).query(() => ({}) as ClaimPreview),
  redeem: t.procedure.input(input<{ token: string }>()).mutation(() => ({}) as { newProjectId: string }),
});
