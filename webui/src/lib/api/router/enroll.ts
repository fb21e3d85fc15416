import { input, t } from './procedure';

export const enrollRouter = t.router({
  mint: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ token: '' })),
});
