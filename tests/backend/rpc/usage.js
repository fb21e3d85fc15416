// Daily AI usage of the caller, or of a team the caller belongs to, between two ISO instants.
import { billingState, dailyUsage, money, teamsOf } from '../model/billing.js';

export default ({ t, z, registered, id, state, TRPCError }) => {
  const b = billingState(state);
  const range = { startDate: z.iso.datetime(), endDate: z.iso.datetime() };
  const total = (days) => money(days.reduce((s, d) => s + d.cost, 0));
  return t.router({
    getUsage: registered.input(z.object(range)).query(({ input }) => {
      const days = dailyUsage(Date.parse(input.startDate), Date.parse(input.endDate));
      return { days, total: total(days) };
    }),
    getTeamUsage: registered.input(z.object({ ...range, ownerId: id })).query(({ ctx, input }) => {
      const team = teamsOf(b, ctx.userId).find((x) => x.ownerId === input.ownerId);
      if (!team) throw new TRPCError({ code: 'NOT_FOUND', message: 'Team not found' });
      const members = team.members.map((m, i) => {
        const days = dailyUsage(Date.parse(input.startDate), Date.parse(input.endDate), Date.now(), i + 2);
        return { userId: m.userId, name: m.name, email: m.email, total: total(days) };
      });
      return { members, total: money(members.reduce((s, m) => s + m.total, 0)) };
    }),
  });
};
