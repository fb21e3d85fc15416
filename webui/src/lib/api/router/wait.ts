import { input, t } from './procedure';

// A scheduled wake-up of a todo.
export interface Wait {
  waitId: string;
  todoId: string;
  message?: string;
  expr?: string;
  repeat?: boolean;
  hasWebhook?: boolean;
  nextFireAt?: number | null;
}

export const waitRouter = t.router({
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Wait[]),
});
