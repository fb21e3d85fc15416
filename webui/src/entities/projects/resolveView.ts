// Which project a view shows, and where to go when it cannot be shown.
import type { AppUser, Project } from '../../lib/api/router';
import { httpStatusOf, isServerError } from './serverRetry';

// The user's last project while it is still theirs, else their first.
export function defaultProjectId(projects: readonly Project[] | undefined, user: AppUser | null): string | null {
  if (!projects?.length) return null;
  const last = user?.lastProjectId;
  return last && projects.some((p) => p.id === last) ? last : projects[0]!.id;
}

// Failures after which the project is dropped from the list and another one shown.
export function dropsProject(e: unknown): boolean {
  const message = (e as { message?: unknown } | null)?.message;
  if (message === 'Unauthorized to view project' || message === 'Project not found') return true;
  return httpStatusOf(e) === 404 || isServerError(e);
}

// The address to go to instead of a project that failed: the last or first other project, else "/".
export function fallbackPath(projects: readonly Project[] | undefined, failedId: string, user: AppUser | null): string {
  const others = (projects ?? []).filter((p) => p.id !== failedId);
  const id = defaultProjectId(others, user);
  return id ? `/${id}` : '/';
}
