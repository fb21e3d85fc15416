import { input, t } from './procedure';

export interface UsageDay {
  date: string;
  cost: number;
  requests?: number;
}
export interface UsageReport {
  days: UsageDay[];
  total: number;
}
export interface TeamUsageReport {
  members: { userId: string; name?: string; email?: string; total: number }[];
  total: number;
}

export const usageRouter = t.router({
  getUsage: t.procedure.input(input<{ startDate: string; endDate: string }>()).query(() => ({}) as UsageReport),
  getTeamUsage: t.procedure
    .input(input<{ startDate: string; endDate: string; ownerId: string }>())
    .query(() => ({}) as TeamUsageReport),
});
