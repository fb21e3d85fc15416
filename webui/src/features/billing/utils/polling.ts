// When the account pages ask again without being told: the usage windows while one is used up or
// until the session window resets, and the team list while a newly bought team plan settles.
import type { Team, UsageStatus } from '../../../lib/api/router';

export const EXHAUSTED_POLL_MS = 60_000;
export const MIN_RESET_DELAY_MS = 5_000;
export const TEAM_POLL_MS = 2_000;
export const TEAM_POLL_LIMIT_MS = 60_000;

// Milliseconds until the usage status is asked again, or false for never.
export function usageStatusInterval(status: UsageStatus | undefined, now = Date.now()): number | false {
  if (!status) return false;
  if (status.session.usedPercent >= 100 || status.weekly.usedPercent >= 100) return EXHAUSTED_POLL_MS;
  const reset = status.session.resetsAt ? Date.parse(status.session.resetsAt) : NaN;
  if (status.session.usedPercent > 0 && reset > now) return Math.max(reset - now, MIN_RESET_DELAY_MS);
  return false;
}

export function boughtTeamSettled(teams: Team[] | undefined, userId: string | null | undefined): boolean {
  return (teams ?? []).some((t) => t.ownerId === userId && t.status === 'active' && !!t.promoBoost);
}

// While waiting for a bought team plan: every 2 s, for at most a minute from `since`.
export function teamPollInterval(teams: Team[] | undefined, userId: string | null | undefined, since: number | null, now = Date.now()): number | false {
  if (since === null || boughtTeamSettled(teams, userId) || now - since >= TEAM_POLL_LIMIT_MS) return false;
  return TEAM_POLL_MS;
}
