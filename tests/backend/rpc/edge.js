import { workspacePathList } from './_paths.js';

export default ({ t, z, TRPCError, signedIn, empty, store, id }) =>
  t.router({
    list: signedIn.input(empty).query(({ ctx }) => [...store.edges.values()].filter((e) => e.userId === ctx.userId)),
    // Its workspace folders and name; the device record follows, since an edge is its device's
    // connection.
    update: signedIn
      .input(
        z.object({
          edgeId: id,
          updates: z.object({ workspacepaths: workspacePathList.optional(), name: z.string().trim().min(1).max(100).optional() }).strict(),
        }),
      )
      .mutation(({ ctx, input }) => {
        const edge = store.edges.get(input.edgeId);
        if (!edge || edge.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Edge not found' });
        const { workspacepaths, name } = input.updates;
        const device = store.devices.get(edge.deviceId);
        if (workspacepaths) {
          edge.workspacepaths = [...new Set(workspacepaths)];
          if (device) device.workspacePaths = [...edge.workspacepaths];
        }
        if (name) edge.name = name;
        return edge;
      }),
  });
