import { input, t } from './procedure';

// The user's API keys: listed abbreviated, shown in full once when made.
export interface ApiKey {
  name: string;
  apiKey: string;
  isDefault: boolean;
  createdAt?: number | string | null;
}

export const apiKeyRouter = t.router({
  getDefault: t.procedure
    .input(input<Record<string, never>>())
    .query(() => null as { name: string; apiKey: string } | null),
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as ApiKey[]),
  create: t.procedure.input(input<{ name: string }>()).mutation(() => ({}) as ApiKey),
  setDefault: t.procedure.input(input<{ name: string }>()).mutation(() => ({ ok: true })),
  delete: t.procedure.input(input<{ name: string }>()).mutation(() => ({ ok: true })),
});
