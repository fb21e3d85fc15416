import { describe, expect, it } from 'vitest';
import type { Team, UsageStatus } from '../../../lib/api/router';
import { teamPollInterval, usageStatusInterval } from './polling';

const NOW = Date.parse('2026-12-16T10:00:00Z');
const status = (session: number, weekly: number, resetInMs: number | null): UsageStatus => ({
  session: { usedPercent: session, resetsAt: resetInMs === null ? null : new Date(NOW + resetInMs).toISOString() },
  weekly: { usedPercent: weekly },
  allowExtraSpend: false,
});

describe('usage status polling', () => {
  it.each([
    ['a used-up session window', status(100, 10, 3_600_000), 60_000],
    ['a used-up weekly window', status(0, 120, null), 60_000],
    ['a session with use: once at its reset', status(40, 10, 90_000), 90_000],
    ['a reset about to come: at least 5 s ahead', status(40, 10, 1_000), 5_000],
    ['a reset in the past', status(40, 10, -1_000), false],
    ['nothing used', status(0, 10, 90_000), false],
  ])('%s', (_, s, expected) => expect(usageStatusInterval(s, NOW)).toBe(expected));
});

describe('team polling after buying a team plan', () => {
  const team = (over: Partial<Team>) => ({ ownerId: 'me', status: 'active', promoBoost: true, ...over }) as Team;
  it.each([
    ['not waiting', [], null, 0, false],
    ['no team yet', [], NOW, 10_000, 2_000],
    ['the team is not active yet', [team({ status: 'incomplete' })], NOW, 10_000, 2_000],
    ['someone else’s team', [team({ ownerId: 'them' })], NOW, 10_000, 2_000],
    ['the team arrived with its boost', [team({})], NOW, 10_000, false],
    ['a minute has passed', [], NOW, 60_000, false],
  ])('%s', (_, teams, since, after, expected) => expect(teamPollInterval(teams as Team[], 'me', since as number | null, NOW + (after as number))).toBe(expected));
});
