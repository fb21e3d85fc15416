import crypto from 'node:crypto';

const ENROLL_TTL_MS = 5 * 60 * 1000;

export default ({ t, registered, empty, state }) =>
  t.router({
    mint: registered.input(empty).mutation(({ ctx }) => {
      const token = `enr_${crypto.randomBytes(24).toString('base64url')}`;
      state.enrollTokens.set(token, { userId: ctx.userId, email: ctx.auth.user.email, createdAt: Date.now() });
      // The bridge agent redeems it over the CLI RPC ("login --token").
      state.cli?.tokens?.set(token, { expires: Date.now() + ENROLL_TTL_MS, used: false });
      return { token };
    }),
  });
