// The service's side of connecting cloud storage that signs in with OAuth: start a flow for a
// provider on a machine, poll it, finish it with the code from the pasted address, or cancel it.
// A finished flow names the remote the service configured on the machine.
import { newFlow, flowView, OAUTH_REDIRECT, rcloneOauthState } from '../model/rcloneOauth.js';

export default ({ t, z, TRPCError, signedIn, store, id, state }) => {
  const ro = rcloneOauthState(state);
  const flowOf = (userId, flowState) => {
    const f = ro.flows.get(flowState);
    if (!f || f.userId !== userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Sign-in not found' });
    return f;
  };
  const base = (req) => `http://${req.headers.host}`;
  return t.router({
    start: signedIn.input(z.object({ id, provider: z.string().min(1).max(64) })).mutation(({ ctx, input }) => {
      const device = store.devices.get(input.id);
      if (!device || device.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Device not found' });
      const f = newFlow(ro, { userId: ctx.userId, deviceId: input.id, provider: input.provider, base: base(ctx.req) });
      ro.calls.push({ kind: 'start', state: f.state, provider: input.provider, deviceId: input.id });
      return { state: f.state, authUrl: f.authUrl, redirectUri: OAUTH_REDIRECT, loopback: true };
    }),
    status: signedIn.input(z.object({ state: z.string().min(1) })).query(({ ctx, input }) => flowView(flowOf(ctx.userId, input.state))),
    complete: signedIn.input(z.object({ state: z.string().min(1), code: z.string().min(1).max(4096) })).mutation(({ ctx, input }) => {
      const f = flowOf(ctx.userId, input.state);
      ro.calls.push({ kind: 'complete', state: f.state, code: input.code });
      if (f.status !== 'pending') throw new TRPCError({ code: 'BAD_REQUEST', message: 'This sign-in has already ended' });
      f.code = input.code;
      f.status = 'complete';
      f.remoteName = `${f.provider}-${f.state.slice(0, 6)}`;
      return flowView(f);
    }),
    cancel: signedIn.input(z.object({ state: z.string().min(1), error: z.string().max(500) })).mutation(({ ctx, input }) => {
      const f = flowOf(ctx.userId, input.state);
      ro.calls.push({ kind: 'cancel', state: f.state, error: input.error });
      if (f.status === 'pending') {
        f.status = 'cancelled';
        f.error = input.error;
      }
      return flowView(f);
    }),
  });
};
