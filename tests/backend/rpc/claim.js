// Claim links: a preview of the shared project, and taking a copy of it. A used or unknown link is
// NOT_FOUND either way, so a link cannot be probed for having been used.
import { addClaim, redeemClaim } from '../model/store.js';

export default ({ t, z, signedIn, registered, TRPCError, store, id, projectFor }) => {
  const token = z.object({ token: z.string().min(1) });
  const unusable = () => new TRPCError({ code: 'NOT_FOUND', message: 'Claim link not found' });
  return t.router({
    preview: signedIn.input(token).query(({ input }) => {
      const claim = store.claims.get(input.token);
      const seed = claim && !claim.redeemedBy && store.projects.get(claim.seedProjectId);
      if (!seed) throw unusable();
      return { seedProjectId: seed.id, name: claim.name ?? seed.name, gift: claim.gift, activationPackage: claim.activationPackage };
    }),
    redeem: signedIn.input(token).mutation(({ ctx, input }) => {
      const copy = redeemClaim(store, input.token, ctx.auth.user);
      if (!copy) throw unusable();
      return { newProjectId: copy.id };
    }),
    // A link to a copy of one of the caller's own projects.
    mint: registered.input(z.object({ projectId: id, name: z.string().trim().min(1).max(200).optional() })).mutation(({ ctx, input }) => {
      const project = projectFor(ctx.userId, input.projectId);
      if (project.ownerId !== ctx.userId) throw new TRPCError({ code: 'FORBIDDEN', message: 'Only the owner can share a copy' });
      return { token: addClaim(store, { seedProjectId: project.id, name: input.name ?? null }).token };
    }),
  });
};
