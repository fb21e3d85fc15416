import { workspacePathList } from './_paths.js';
import { edgeScriptState, shellWord } from '../model/edgeScript.js';
import { hasAgent, runOnAgent } from '../model/agentRun.js';

export default ({ t, z, TRPCError, signedIn, empty, store, id, state }) => {
  const mine = (userId, pick) => [...store.devices.values()].filter((d) => d.userId === userId && pick(d));
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId, (d) => d.kind !== 'cloud')),
    cloud: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId, (d) => d.kind === 'cloud')),
    // --- A machine's own folders.
    setWorkspacePaths: signedIn
      .input(z.object({ id, paths: workspacePathList }))
      .mutation(({ ctx, input }) => {
        const device = store.devices.get(input.id);
        if (!device || device.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Device not found' });
        device.workspacePaths = [...new Set(input.paths)];
        // Its edges are its connections: they offer the same folders.
        for (const e of store.edges.values()) if (e.deviceId === device.id) e.workspacepaths = [...device.workspacePaths];
        return { ...device };
      }),
    // --- end of the folders.
    // --- A command run on a device. A scripted machine (model/edgeScript.js) answers only
    // "cat -- <one word>", the word read as a shell reads it; a machine whose bridge agent is
    // connected runs it there (model/agentRun.js); any other machine runs nothing and answers
    // what the "device.execReply" control set ({exitCode 0, stdout ""} by default).
    exec: signedIn
      .input(z.object({ id, cmd: z.string().min(1).max(100_000), timeoutMs: z.number().int().positive().max(600_000), output: z.string().optional(), projectId: z.string().optional() }))
      .mutation(async ({ ctx, input }) => {
        const device = store.devices.get(input.id);
        if (!device || device.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Device not found' });
        const es = edgeScriptState(state);
        const script = es.machines.get(input.id);
        // A relayed command is not recorded: it may carry what the user typed into a form.
        if (!script && hasAgent(state, input.id)) {
          try {
            return await runOnAgent(state, input.id, input.cmd, { timeoutMs: input.timeoutMs });
          } catch (e) {
            throw new TRPCError({ code: 'PRECONDITION_FAILED', message: e.message });
          }
        }
        es.calls.push({ kind: 'exec', machineId: input.id, cmd: input.cmd });
        if (!script) {
          if (device.status !== 'ONLINE') throw new TRPCError({ code: 'PRECONDITION_FAILED', message: 'Device is offline' });
          return { exitCode: 0, stdout: '', timedOut: false, ...(store.execReply ?? {}) };
        }
        if (script.fail.exec) return { exitCode: 1, stdout: '', stderr: script.fail.exec, timedOut: false };
        const m = /^(?:export NO_UPDATE_NOTIFIER=1; )?cat -- (.+)$/s.exec(input.cmd);
        const path = m ? shellWord(m[1]) : null;
        if (path === null) return { exitCode: 2, stdout: '', stderr: 'unsupported command', timedOut: false };
        if (!(path in script.files)) return { exitCode: 1, stdout: '', stderr: `cat: ${path}: No such file or directory`, timedOut: false };
        return { exitCode: 0, stdout: script.files[path], timedOut: false, truncated: false };
      }),
    // --- end of the command run.
  });
};
