import { input, t } from './procedure';

export interface Share {
  id: string;
  text: string;
}

export const shareRouter = t.router({
  create: t.procedure.input(input<{ text: string }>()).mutation(() => ({}) as { id: string }),
  get: t.procedure.input(input<{ id: string }>()).query(() => ({}) as Share),
});
