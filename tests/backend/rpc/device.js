import { randomUUID } from 'node:crypto';
import { workspacePathList } from './_paths.js';
import { edgeScriptState, shellWord } from '../model/edgeScript.js';
import { hasAgent, runOnAgent } from '../model/agentRun.js';
import { cancelToolOperation, runToolOperation, scanDeviceTools, toolCatalog, toolOpsState } from '../model/toolOps.js';

export default ({ t, z, TRPCError, signedIn, empty, store, id, state }) => {
  const mine = (userId, pick) => [...store.devices.values()].filter((d) => d.userId === userId && pick(d));
  const ownDevice = (ctx, deviceId) => {
    const device = store.devices.get(deviceId);
    if (!device || device.userId !== ctx.userId) throw new TRPCError({ code: 'NOT_FOUND', message: 'Device not found' });
    return device;
  };
  return t.router({
    list: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId, (d) => d.kind !== 'cloud')),
    cloud: signedIn.input(empty).query(({ ctx }) => mine(ctx.userId, (d) => d.kind === 'cloud')),
    rename: signedIn.input(z.object({ id, name: z.string().trim().min(1).max(100) })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      device.name = input.name;
      return { ...device };
    }),
    // --- A machine's own folders.
    setWorkspacePaths: signedIn
      .input(z.object({ id, paths: workspacePathList }))
      .mutation(({ ctx, input }) => {
        const device = ownDevice(ctx, input.id);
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
        const device = ownDevice(ctx, input.id);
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
    // --- Tool operations and scans, on the machine's enrolled bridge agent (model/toolOps.js).
    // The "device.toolOpLoseReply" control makes the next answers fail with 503 while the
    // operation goes on and its result still streams.
    toolOp: signedIn
      .input(z.object({ id, toolKey: z.string().min(1).max(100), kind: z.enum(['install', 'uninstall', 'update', 'forget']), operationId: z.string().uuid() }))
      .mutation(async ({ ctx, input }) => {
        const device = ownDevice(ctx, input.id);
        if (!Object.hasOwn(toolCatalog(), input.toolKey)) throw new TRPCError({ code: 'BAD_REQUEST', message: `Unknown tool: ${input.toolKey}` });
        const ops = toolOpsState(state);
        if (ops.running.has(input.operationId)) throw new TRPCError({ code: 'CONFLICT', message: 'Operation already running' });
        if (input.kind !== 'forget' && !hasAgent(state, device.id)) throw new TRPCError({ code: 'PRECONDITION_FAILED', message: 'Device is offline' });
        const done = runToolOperation(state, store, device, input);
        if (ops.loseReplies > 0) {
          ops.loseReplies--;
          throw new TRPCError({ code: 'SERVICE_UNAVAILABLE', message: 'Service Unavailable' });
        }
        return done;
      }),
    cancelToolOp: signedIn
      .input(z.object({ id, operationId: z.string().min(1).max(100) }))
      .mutation(async ({ ctx, input }) => {
        ownDevice(ctx, input.id);
        try {
          await cancelToolOperation(state, input.id, input.operationId);
        } catch (e) {
          throw new TRPCError({ code: 'NOT_FOUND', message: e.message });
        }
        return { ok: true };
      }),
    scanTools: signedIn.input(z.object({ id })).mutation(async ({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      if (!hasAgent(state, device.id)) throw new TRPCError({ code: 'PRECONDITION_FAILED', message: 'Device is offline' });
      try {
        return await scanDeviceTools(state, device);
      } catch (e) {
        throw new TRPCError({ code: 'INTERNAL_SERVER_ERROR', message: e.message });
      }
    }),
    // --- end of the tool operations.
    // --- A device's own settings, sharing and upkeep.
    update: signedIn
      .input(z.object({ id, name: z.string().trim().min(1).max(100).optional(), description: z.string().max(2_000).optional() }))
      .mutation(({ ctx, input }) => {
        const device = ownDevice(ctx, input.id);
        if (input.name !== undefined) device.name = input.name;
        if (input.description !== undefined) device.description = input.description;
        return { ...device };
      }),
    access: signedIn.input(z.object({ id })).query(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      return { owner: true, sharedWith: [...(device.sharedWith ?? [])] };
    }),
    share: signedIn.input(z.object({ id, email: z.string().trim().toLowerCase().email('Enter a valid e-mail address') })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      device.sharedWith ??= [];
      if (!device.sharedWith.includes(input.email)) device.sharedWith.push(input.email);
      return { sharedWith: [...device.sharedWith] };
    }),
    unshare: signedIn.input(z.object({ id, email: z.string().trim().toLowerCase().email() })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      device.sharedWith = (device.sharedWith ?? []).filter((e) => e !== input.email);
      return { sharedWith: [...device.sharedWith] };
    }),
    // Whether the device is the one the asking page runs on (its client context names it).
    locality: signedIn.input(z.object({ id })).query(({ ctx, input }) => {
      ownDevice(ctx, input.id);
      let local = null;
      try {
        local = JSON.parse(ctx.req.headers['x-client-context'] ?? '{}').localDeviceId ?? null;
      } catch {
        /* an unreadable context names no device */
      }
      return { isLocal: local === input.id };
    }),
    latestBridgeVersion: signedIn.input(empty).query(() => ({ version: 'd1d7fa9' })),
    reboot: signedIn.input(z.object({ id })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      if (device.status !== 'ONLINE') throw new TRPCError({ code: 'PRECONDITION_FAILED', message: 'The device is offline' });
      device.rebootedAt = Date.now();
      return { ok: true };
    }),
    setWallpaperMode: signedIn.input(z.object({ id, mode: z.enum(['off', 'status', 'daily']) })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      device.wallpaperMode = input.mode;
      return { ...device };
    }),
    refreshWallpaper: signedIn.input(z.object({ id })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      device.wallpaperRefreshedAt = Date.now();
      return { ok: true };
    }),
    // A new browser-debugging token for the device's CDP address; the old one stops working.
    rotateCdpToken: signedIn.input(z.object({ id })).mutation(({ ctx, input }) => {
      const device = ownDevice(ctx, input.id);
      device.cdpToken = randomUUID().replaceAll('-', '');
      return { token: device.cdpToken };
    }),
    // --- end of a device's own settings.
  });
};
