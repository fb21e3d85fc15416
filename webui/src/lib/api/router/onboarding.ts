import { input, t } from './procedure';

// Whether the user's set-up is done, and the todo that runs it when one was made.
export interface OnboardingDocument {
  completed: boolean;
  todoId: string | null;
  updatedAt?: number | null;
}

// The user's onboarding document.
export const onboardingRouter = t.router({
  get: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as OnboardingDocument),
  update: t.procedure
    .input(input<{ completed?: boolean; todoId?: string | null }>())
    .mutation(() => ({}) as OnboardingDocument),
});
