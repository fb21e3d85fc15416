// The user's onboarding document: read it, mark it done or not, link it to the todo that runs the
// set-up (a todo of one of the caller's projects) or unlink it.
import { onboardingOf, updateOnboarding } from '../model/onboarding.js';

export default ({ t, z, signedIn, empty, store, todoFor }) =>
  t.router({
    get: signedIn.input(empty).query(({ ctx }) => ({ ...onboardingOf(store, ctx.userId) })),
    update: signedIn
      .input(
        z
          .object({ completed: z.boolean().optional(), todoId: z.string().uuid().nullable().optional() })
          .strict()
          .refine((v) => v.completed !== undefined || v.todoId !== undefined, { message: 'Nothing to update' }),
      )
      .mutation(({ ctx, input }) => {
        if (input.todoId) todoFor(ctx.userId, input.todoId);
        const patch = Object.fromEntries(Object.entries(input).filter(([, v]) => v !== undefined));
        return { ...updateOnboarding(store, ctx.userId, patch) };
      }),
  });
