// Landing page or application. A visitor who has not signed up sees the landing unless the address
// asks for something of the application; the choice is remembered for the next start, whose boot
// script hides the landing before any script runs if the application is coming.
import { writeStorage } from '../../../lib/storage';
import type { WorkspaceState } from '../stores/workspaceStore';

export const APP_SHELL_KEY = 'appShell';

export interface LandingInput {
  registered: boolean;
  // The route asked for the application itself ("/shell").
  forceShell: boolean;
  workspace: Pick<WorkspaceState, 'activeTodoId' | 'activePage' | 'activeViewId' | 'onBoardRoute'>;
}

export function showsApplication({ registered, forceShell, workspace: w }: LandingInput): boolean {
  return registered || forceShell || !!w.activeTodoId || !!w.activePage || !!w.activeViewId || w.onBoardRoute;
}

export function rememberApplication(shown: boolean): void {
  writeStorage('local', APP_SHELL_KEY, shown ? '1' : '0');
}

// "What are we solving, Ada?"; a guest or a user without a name is "boss".
export function greeting(user: { name?: string | null; isAnonymous?: boolean | null } | null | undefined): string {
  const first = user && !user.isAnonymous ? (user.name ?? '').trim().split(/\s+/)[0] : '';
  return `What are we solving, ${first || 'boss'}?`;
}
