// The account's money: balance, subscription, cards, invoices, teams and seats. Inputs carry the
// service's own bounds, so a page that skipped its checks still meets the same refusals.
import { randomUUID } from 'node:crypto';
import {
  MAX_AMOUNT,
  MIN_AMOUNT,
  MODEL_PROMOS,
  PLAN_TIERS,
  TAX_RATE,
  accountOf,
  billingState,
  money,
  seatRefusal,
  teamPrice,
  teamsOf,
} from '../model/billing.js';
import { publish } from '../model/store.js';

export default ({ t, z, signedIn, registered, empty, id, store, state, TRPCError }) => {
  const b = billingState(state);
  const me = (ctx) => accountOf(b, ctx.userId);
  const hostedBase = (ctx) => `http://${ctx.req.headers.host}/__hosted`;
  const fail = (code, message) => {
    throw new TRPCError({ code, message });
  };
  const teamFor = (ctx, teamId, { owner = false } = {}) => {
    const team = b.teams.get(teamId);
    if (!team || !team.members.some((m) => m.userId === ctx.userId)) fail('NOT_FOUND', 'Team not found');
    const role = team.members.find((m) => m.userId === ctx.userId).role;
    if (owner && role !== 'owner' && role !== 'admin') fail('FORBIDDEN', 'Only team owners and admins can change the team');
    return team;
  };
  const memberOf = (team, userId) => team.members.find((m) => m.userId === userId) ?? fail('NOT_FOUND', 'Member not found');
  const teamView = (team, userId) => ({
    ...team,
    role: team.members.find((m) => m.userId === userId)?.role ?? 'member',
  });
  const ownedTeam = (ctx) => teamsOf(b, ctx.userId).find((t) => t.ownerId === ctx.userId && t.plan !== 'team_free') ?? null;

  const tier = z.enum(PLAN_TIERS);
  const interval = z.enum(['month', 'year']);
  const seat = z.number().int('Seat counts must be whole numbers between 0 and 500').min(0, 'Seat counts must be whole numbers between 0 and 500').max(500, 'Seat counts must be whole numbers between 0 and 500');

  return t.router({
    getUsageStatus: signedIn.input(z.object({ projectId: z.string().optional() }).strict().optional()).query(({ ctx }) => {
      const a = me(ctx);
      const exhausted = a.usage.session.usedPercent >= 100 || a.usage.weekly.usedPercent >= 100;
      return { ...a.usage, allowExtraSpend: a.allowExtraSpend, blocked: exhausted && !(a.allowExtraSpend && a.balance > 0) };
    }),
    getBalance: signedIn.input(empty).query(({ ctx }) => ({ balance: money(me(ctx).balance) })),
    getSubscription: signedIn.input(empty).query(({ ctx }) => me(ctx).subscription),
    getPaymentMethods: registered.input(empty).query(({ ctx }) => me(ctx).paymentMethods),
    setDefaultPaymentMethod: registered.input(z.object({ paymentMethodId: id })).mutation(({ ctx, input }) => {
      const a = me(ctx);
      if (!a.paymentMethods.some((m) => m.id === input.paymentMethodId)) fail('NOT_FOUND', 'Payment method not found');
      for (const m of a.paymentMethods) m.isDefault = m.id === input.paymentMethodId;
      return { success: true };
    }),
    deletePaymentMethod: registered.input(z.object({ paymentMethodId: id })).mutation(({ ctx, input }) => {
      const a = me(ctx);
      const i = a.paymentMethods.findIndex((m) => m.id === input.paymentMethodId);
      if (i < 0) fail('NOT_FOUND', 'Payment method not found');
      const [gone] = a.paymentMethods.splice(i, 1);
      if (gone.isDefault && a.paymentMethods[0]) a.paymentMethods[0].isDefault = true;
      publish(store, { type: 'payment:status', payload: { status: 'payment_method_deleted', paymentMethodId: gone.id } }, { userId: ctx.userId });
      return { success: true };
    }),
    getInvoices: registered
      .input(z.object({ limit: z.number().int().min(1).max(100), startingAfter: z.string().optional() }))
      .query(({ ctx, input }) => {
        const all = me(ctx).invoices;
        const from = input.startingAfter ? all.findIndex((i) => i.id === input.startingAfter) + 1 : 0;
        const page = all.slice(from, from + input.limit).map((i) => ({
          ...i,
          hostedInvoiceUrl: `${hostedBase(ctx)}/invoice/${i.id}`,
        }));
        return { invoices: page, hasMore: from + input.limit < all.length };
      }),
    getTransactions: registered
      .input(z.object({ limit: z.number().int().min(1).max(100).optional() }).strict().optional())
      .query(({ ctx, input }) => [...me(ctx).transactions].reverse().slice(0, input?.limit ?? 20)),
    createPaymentIntent: registered
      .input(
        z.object({
          amount: z
            .number()
            .min(MIN_AMOUNT, `Min amount is $${MIN_AMOUNT}`)
            .max(MAX_AMOUNT, `Max amount is $${MAX_AMOUNT}`)
            .refine((n) => Math.abs(n * 100 - Math.round(n * 100)) < 1e-6, 'Amounts are in whole cents'),
          paymentMethodId: z.string().optional(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const a = me(ctx);
        if (input.paymentMethodId && !a.paymentMethods.some((m) => m.id === input.paymentMethodId)) fail('NOT_FOUND', 'Payment method not found');
        const tax = store.settings.get(ctx.userId)?.addressValid ? 0 : money(input.amount * TAX_RATE);
        const intent = { id: `pi_${randomUUID().replace(/-/g, '').slice(0, 20)}`, userId: ctx.userId, amount: input.amount, tax, paymentMethodId: input.paymentMethodId ?? null, status: 'requires_confirmation' };
        b.intents.set(intent.id, intent);
        return { clientSecret: `${intent.id}_secret_standin`, paymentIntentId: intent.id, subtotal: input.amount, taxAmount: tax, totalAmount: money(input.amount + tax) };
      }),
    createSubscription: registered.input(z.object({ tier, interval })).mutation(({ ctx, input }) => {
      if (me(ctx).subscription) fail('BAD_REQUEST', 'You already have a subscription');
      const checkout = { id: randomUUID(), userId: ctx.userId, tier: input.tier, interval: input.interval, done: false };
      b.checkouts.set(checkout.id, checkout);
      return { checkoutUrl: `${hostedBase(ctx)}/checkout/${checkout.id}` };
    }),
    updateSubscription: registered.input(z.object({ tier, interval })).mutation(({ ctx, input }) => {
      const a = me(ctx);
      if (!a.subscription) fail('BAD_REQUEST', 'No subscription to update');
      const order = PLAN_TIERS.indexOf(input.tier) - PLAN_TIERS.indexOf(a.subscription.tier);
      if (order > 0 || input.interval !== a.subscription.interval) {
        const checkout = { id: randomUUID(), userId: ctx.userId, tier: input.tier, interval: input.interval, done: false };
        b.checkouts.set(checkout.id, checkout);
        return { checkoutUrl: `${hostedBase(ctx)}/checkout/${checkout.id}` };
      }
      a.subscription = { ...a.subscription, tier: input.tier };
      return { success: true, message: `Your plan changes to ${input.tier} at the end of this period.` };
    }),
    setAllowExtraSpend: registered.input(z.object({ allow: z.boolean() })).mutation(({ ctx, input }) => {
      me(ctx).allowExtraSpend = input.allow;
      return { allowExtraSpend: input.allow };
    }),

    getTeams: signedIn.input(empty).query(({ ctx }) => teamsOf(b, ctx.userId).map((team) => teamView(team, ctx.userId))),
    addTeamMember: registered.input(z.object({ teamId: id, email: z.string().email('Enter a valid e-mail address') })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      const email = input.email.toLowerCase();
      if (team.members.some((m) => m.email === email) || team.invites.some((i) => i.email === email)) fail('CONFLICT', `${email} is already on the team`);
      const invite = { id: randomUUID(), email, createdAt: Date.now() };
      team.invites.push(invite);
      return invite;
    }),
    revokeTeamInvite: registered.input(z.object({ teamId: id, inviteId: id })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      team.invites = team.invites.filter((i) => i.id !== input.inviteId);
      return { success: true };
    }),
    removeTeamMember: registered.input(z.object({ teamId: id, userId: id })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      if (memberOf(team, input.userId).role === 'owner') fail('BAD_REQUEST', 'The owner cannot be removed');
      team.members = team.members.filter((m) => m.userId !== input.userId);
      return { success: true };
    }),
    setTeamMemberRole: registered.input(z.object({ teamId: id, userId: id, role: z.enum(['admin', 'member']) })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      const m = memberOf(team, input.userId);
      if (m.role === 'owner') fail('BAD_REQUEST', 'The owner’s role cannot change');
      m.role = input.role;
      return { success: true };
    }),
    setTeamMemberSeat: registered.input(z.object({ teamId: id, userId: id, seat: z.enum(['standard', 'premium']) })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      const m = memberOf(team, input.userId);
      const used = team.members.filter((x) => x.seat === input.seat && x.userId !== m.userId).length;
      if (used >= team.seats[input.seat]) fail('BAD_REQUEST', `No free ${input.seat} seat: add one in the seat editor first`);
      m.seat = input.seat;
      return { success: true };
    }),
    setTeamJoinDomain: registered
      .input(z.object({ teamId: id, domain: z.string().regex(/^[a-z0-9-]+(\.[a-z0-9-]+)+$/i, 'Enter a domain such as example.com').nullable() }))
      .mutation(({ ctx, input }) => {
        const team = teamFor(ctx, input.teamId, { owner: true });
        team.joinDomain = input.domain ? input.domain.toLowerCase() : team.joinDomain;
        team.domainJoinEnabled = input.domain !== null;
        return { success: true, domain: team.joinDomain, enabled: team.domainJoinEnabled };
      }),
    setTeamProject: registered.input(z.object({ teamId: id, projectId: id, shared: z.boolean() })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      const project = store.projects.get(input.projectId);
      if (!project || project.ownerId !== ctx.userId) fail('FORBIDDEN', 'Only your own projects can be shared with the team');
      team.sharedProjectIds = team.sharedProjectIds.filter((p) => p !== input.projectId);
      if (input.shared) team.sharedProjectIds.push(input.projectId);
      return { success: true };
    }),
    setTeamLandingProject: registered.input(z.object({ teamId: id, projectId: z.string().nullable() })).mutation(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      team.landingProjectId = input.projectId;
      return { success: true };
    }),

    getSubscriptionBilling: registered.input(empty).query(({ ctx }) => {
      const team = ownedTeam(ctx);
      if (!team) return { editable: false, teamId: null };
      const occupied = {
        standard: team.members.filter((m) => m.seat === 'standard').length,
        premium: team.members.filter((m) => m.seat === 'premium').length,
      };
      return { editable: true, teamId: team.id, interval: team.interval, seats: team.seats, occupied, pendingChange: team.pendingChange, total: teamPrice(team.seats, team.interval) };
    }),
    getTeamSeatQuote: registered.input(z.object({ teamId: id, standard: seat, premium: seat })).query(({ ctx, input }) => {
      const team = teamFor(ctx, input.teamId, { owner: true });
      const refused = seatRefusal(input.standard, input.premium);
      if (refused) fail('BAD_REQUEST', refused);
      const next = { standard: input.standard, premium: input.premium };
      const quote = { quoteId: randomUUID(), teamId: team.id, ...next, currentTotal: teamPrice(team.seats, team.interval), newTotal: teamPrice(next, team.interval), interval: team.interval };
      quote.amountDue = Math.max(0, quote.newTotal - quote.currentTotal);
      b.quotes.set(quote.quoteId, quote);
      return quote;
    }),
    confirmTeamSeatChange: registered.input(z.object({ quoteId: id })).mutation(({ ctx, input }) => {
      const quote = b.quotes.get(input.quoteId);
      if (!quote) fail('NOT_FOUND', 'This quote has expired. Review the change again.');
      const team = teamFor(ctx, quote.teamId, { owner: true });
      b.quotes.delete(input.quoteId);
      const outcome = b.seatOutcome ?? 'applied';
      b.seatOutcome = null;
      const invoiceUrl = `${hostedBase(ctx)}/invoice/seats-${quote.quoteId}`;
      const wait = () => {
        team.pendingChange = { standard: quote.standard, premium: quote.premium };
      };
      if (outcome === 'applied') {
        team.seats = { standard: quote.standard, premium: quote.premium };
        return { success: true, message: `Your team now has ${quote.standard} standard and ${quote.premium} premium seats.` };
      }
      wait();
      if (outcome === 'confirm') return { clientSecret: `pi_seats_${quote.quoteId}_secret_standin`, hostedInvoiceUrl: invoiceUrl };
      if (outcome === 'newMethod') return { clientSecret: `pi_seats_${quote.quoteId}_secret_standin` };
      if (outcome === 'hosted') return { hostedInvoiceUrl: invoiceUrl };
      return {};
    }),
    getSubscriptionPlans: signedIn.input(empty).query(() => PLAN_TIERS.map((tier) => ({ tier, intervals: ['month', 'year'] }))),
    // The model promotions that run today, and whether this account's plan boosts them.
    promoInfo: signedIn.input(empty).query(({ ctx }) => {
      const today = new Date().toISOString().slice(0, 10);
      const promos = MODEL_PROMOS.promos.filter((p) => p.starts <= today && today <= p.ends);
      return { promos, boosted: Boolean(me(ctx).promoBoost), boostRemainingPriceFactor: MODEL_PROMOS.boost_remaining_price_factor };
    }),
  });
};
