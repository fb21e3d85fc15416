import { input, t } from './procedure';

export const metaOauthRouter = t.router({
  start: t.procedure.input(input<{ returnUrl?: string }>()).mutation(() => ({}) as { url: string; state: string }),
  status: t.procedure.input(input<{ state?: string }>()).query(() => ({}) as { connected: boolean; pending: boolean }),
  pages: t.procedure.input(input<Record<string, never>>()).query(() => [] as { id: string; name: string }[]),
  disconnect: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ ok: true })),
});
