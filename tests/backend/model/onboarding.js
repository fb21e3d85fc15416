// The onboarding document: one per user, whether the set-up is done and which todo runs it. No
// record yet reads as a set-up that has neither finished nor started.
export const onboardingOf = (s, userId) => s.onboarding.get(userId) ?? { completed: false, todoId: null, updatedAt: null };

export function updateOnboarding(s, userId, patch) {
  const next = { ...onboardingOf(s, userId), ...patch, updatedAt: Date.now() };
  s.onboarding.set(userId, next);
  return next;
}
