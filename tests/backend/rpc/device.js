import { workspacePathList } from './_paths.js';

export default ({ t, z, TRPCError, signedIn, empty, store, id }) => {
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
    // --- A command on the user's cloud desktop: nothing runs here; the answer is what the
    // "device.execReply" control set ({exitCode 0, stdout ""} by default), and the call is recorded.
    exec: signedIn
      .input(z.object({ id, cmd: z.string().min(1).max(100_000), timeoutMs: z.number().int().positive(), output: z.string().optional(), projectId: z.string().optional() }))
      .mutation(({ ctx, input }) => {
        const device = store.devices.get(input.id);
        if (!device || device.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Device not found' });
        if (device.status !== 'ONLINE') throw new TRPCError({ code: 'PRECONDITION_FAILED', message: 'Device is offline' });
        return { exitCode: 0, stdout: '', timedOut: false, ...(store.execReply ?? {}) };
      }),
    // --- end of the cloud desktop's commands.
  });
};
