import { input, t } from './procedure';
import type { Device } from './device';

export const sandboxRouter = t.router({
  create: t.procedure.input(input<{ kind?: 'lite' | 'full' }>()).mutation(() => ({}) as Device),
  delete: t.procedure.input(input<{ id: string }>()).mutation(() => ({ ok: true })),
});
