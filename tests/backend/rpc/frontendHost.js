// Runs an agent capability function in another open frontend (tab) of the caller, as if an agent
// had asked it, and answers with that frontend's result.
import { callFrontendAgent } from '../channels/web-frontend.js';

const RELAY_MS = 15_000;

export default ({ t, z, TRPCError, signedIn, store, state }) =>
  t.router({
    execute: signedIn
      .input(z.object({ functionName: z.string().min(1).max(200), args: z.record(z.string(), z.unknown()), targetFrontendId: z.string().min(1) }))
      .mutation(async ({ ctx, input }) => {
        const target = store.frontends.get(input.targetFrontendId);
        if (!target || target.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: `Frontend ${input.targetFrontendId} is not connected` });
        try {
          const answer = await callFrontendAgent(state, input.targetFrontendId, { functionName: input.functionName, args: input.args, agentId: `frontend:${ctx.tabId ?? 'unknown'}`, edgeId: '' }, RELAY_MS);
          return answer.success ? { success: true, result: answer.result } : { success: false, error: String(answer.error ?? 'failed') };
        } catch (e) {
          throw new TRPCError({ code: 'TIMEOUT', message: e.message });
        }
      }),
  });
