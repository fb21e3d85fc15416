// Daily usage over a range, and a team's usage by member.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export interface DateRange {
  startDate: string;
  endDate: string;
}

export type UsageSpan = '7d' | '30d' | '90d' | 'all';
const SPAN_HOURS: Record<Exclude<UsageSpan, 'all'>, number> = { '7d': 7 * 24, '30d': 30 * 24, '90d': 90 * 24 };

export function usageRange(span: UsageSpan, now: number): DateRange {
  const start = span === 'all' ? 0 : now - SPAN_HOURS[span] * 3_600_000;
  return { startDate: new Date(start).toISOString(), endDate: new Date(now).toISOString() };
}

export const usageQuery = (range: DateRange) => trpc.usage.getUsage.queryOptions(range);

export function useUsage(range: DateRange) {
  return useQuery(usageQuery(range));
}

export const teamUsageQuery = (range: DateRange, ownerId: string) => trpc.usage.getTeamUsage.queryOptions({ ...range, ownerId });

export function useTeamUsage(range: DateRange, ownerId: string) {
  return useQuery(teamUsageQuery(range, ownerId));
}
