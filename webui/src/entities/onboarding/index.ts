// The onboarding: the user's onboarding document, the set-up todo the board makes on its first
// display for a newcomer, and showing the set-up again.
export { onboardingQuery, useOnboarding } from './api/onboarding';
export { ONBOARDING_TEXT, createOnboardingTodo } from './api/onboardingTodo';
export { useShowSetupAgain } from './api/showSetupAgain';
export { useFirstDisplayOnboarding } from './hooks/useFirstDisplayOnboarding';
export { wantsOnboardingTodo, type FirstDisplay } from './utils/firstDisplay';
