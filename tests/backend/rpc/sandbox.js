// The user's private cloud computer: at most one, listed with the cloud devices.
import { newId } from '../model/store.js';

export default ({ t, z, TRPCError, registered, id, store }) =>
  t.router({
    create: registered.input(z.object({ kind: z.enum(['lite', 'full']).optional() })).mutation(({ ctx, input }) => {
      const mine = [...store.devices.values()].find((d) => d.userId === ctx.userId && d.kind === 'cloud');
      if (mine) throw new TRPCError({ code: 'CONFLICT', message: 'You already have a cloud computer' });
      const device = { id: newId(), userId: ctx.userId, name: 'Cloud desktop', kind: 'cloud', deviceType: 'SANDBOX', sandboxKind: input.kind ?? 'full', platform: 'linux', status: 'STARTING', workspacePaths: ['/workspace'], lastSeenAt: Date.now() };
      store.devices.set(device.id, device);
      return { ...device };
    }),
    delete: registered.input(z.object({ id })).mutation(({ ctx, input }) => {
      const device = store.devices.get(input.id);
      if (!device || device.userId !== ctx.userId || device.kind !== 'cloud') throw new TRPCError({ code: 'NOT_FOUND', message: 'Cloud computer not found' });
      store.devices.delete(device.id);
      return { ok: true };
    }),
  });
