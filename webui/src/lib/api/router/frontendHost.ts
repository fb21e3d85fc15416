import { input, t } from './procedure';

// Runs an agent capability function in another open frontend of the same user.
export const frontendHostRouter = t.router({
  execute: t.procedure
    .input(input<{ functionName: string; args: Record<string, unknown>; targetFrontendId: string }>())
    .mutation(() => ({}) as { success: boolean; result?: unknown; error?: string }),
});
