// On the board's first display for a user with nothing on any board yet, the onboarding todo is
// made once. A failure lets a later display try again; the display that failed does not.
import { useEffect, useRef } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { createLogger } from '../../../lib/logger';
import { useProjectList } from '../../projects';
import { useOnboarding } from '../api/onboarding';
import { createOnboardingTodo } from '../api/onboardingTodo';
import { wantsOnboardingTodo } from '../utils/firstDisplay';

const log = createLogger('onboarding');

// Users whose onboarding todo is being made, or was made, in this page.
const started = new Set<string>();

export function useFirstDisplayOnboarding({ userId, projectId, boardTodoCount, enabled }: { userId: string | null; projectId: string | null; boardTodoCount: number | undefined; enabled: boolean }) {
  const qc = useQueryClient();
  const projects = useProjectList();
  const document = useOnboarding(enabled && Boolean(userId));
  const triedHere = useRef(false);
  const wanted = enabled && wantsOnboardingTodo({ userId, projectId, projects: projects.data, boardTodoCount, document: document.data });

  useEffect(() => {
    if (!wanted || !userId || !projectId || triedHere.current || started.has(userId)) return;
    triedHere.current = true;
    started.add(userId);
    createOnboardingTodo(qc, projectId).catch((e) => {
      started.delete(userId);
      log.error('The onboarding todo could not be made:', e);
    });
  }, [wanted, userId, projectId, qc]);
}

// For tests: a fresh page.
export const forgetOnboardingAttempts = () => started.clear();
