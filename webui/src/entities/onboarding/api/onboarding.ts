// The user's onboarding document: whether the set-up is done and which todo runs it.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const onboardingQuery = () => trpc.onboarding.get.queryOptions({});

export function useOnboarding(enabled = true) {
  return useQuery({ ...onboardingQuery(), enabled });
}
