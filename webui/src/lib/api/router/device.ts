import { input, t } from './procedure';

// A machine of the user's: a desktop running the bridge agent, or a cloud sandbox. It reports
// its command-line tools by tool id.
export interface Device {
  id: string;
  name: string;
  status: 'ONLINE' | 'OFFLINE' | 'STOPPED';
  identity?: { sandboxId?: string } | null;
  deviceType?: string;
  workspacePaths?: string[];
  platform?: string;
  arch?: string;
  metadata?: { installedTools?: Record<string, DeviceToolState> } | null;
}
// What a machine reports of one command-line tool.
export interface DeviceToolState {
  installed: boolean;
  version?: string;
  authenticated?: boolean;
  statusOutput?: string;
}
export interface DeviceToolOpAnswer {
  ok: boolean;
  cmd?: string | null;
  output?: string | null;
  error?: string | null;
  exitCode?: number | null;
  tools?: Record<string, DeviceToolState> | null;
}

export const deviceRouter = t.router({
  update: t.procedure.input(input<{ id: string; name?: string; description?: string }>()).mutation(() => ({}) as Device),
  access: t.procedure.input(input<{ id: string }>()).query(() => ({}) as { owner: boolean; sharedWith: string[] }),
  share: t.procedure.input(input<{ id: string; email: string }>()).mutation(() => ({}) as { sharedWith: string[] }),
  unshare: t.procedure.input(input<{ id: string; email: string }>()).mutation(() => ({}) as { sharedWith: string[] }),
  locality: t.procedure.input(input<{ id: string }>()).query(() => ({}) as { isLocal: boolean }),
  latestBridgeVersion: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as { version: string }),
  reboot: t.procedure.input(input<{ id: string }>()).mutation(() => ({ ok: true })),
  setWallpaperMode: t.procedure.input(input<{ id: string; mode: 'off' | 'status' | 'daily' }>()).mutation(() => ({}) as Device),
  refreshWallpaper: t.procedure.input(input<{ id: string }>()).mutation(() => ({ ok: true })),
  rotateCdpToken: t.procedure.input(input<{ id: string }>()).mutation(() => ({}) as { token: string }),
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Device[]),
  cloud: t.procedure.input(input<Record<string, never>>()).query(() => [] as Device[]),
  setWorkspacePaths: t.procedure.input(input<{ id: string; paths: string[] }>()).mutation(() => ({}) as Device),
  rename: t.procedure.input(input<{ id: string; name: string }>()).mutation(() => ({}) as Device),
  // A command run on a device, to completion.
  exec: t.procedure
    .input(input<{ id: string; cmd: string; timeoutMs: number; output?: string; projectId?: string }>())
    .mutation(() => ({}) as { exitCode: number | null; stdout: string; timedOut: boolean; truncated?: boolean }),
  // Tool operations: output streams as "device:tool_output" under the operation id.
  toolOp: t.procedure
    .input(input<{ id: string; toolKey: string; kind: 'install' | 'uninstall' | 'update' | 'forget'; operationId: string }>())
    .mutation(() => ({}) as DeviceToolOpAnswer),
  cancelToolOp: t.procedure.input(input<{ id: string; operationId: string }>()).mutation(() => ({ ok: true })),
  scanTools: t.procedure.input(input<{ id: string }>()).mutation(() => ({}) as Record<string, DeviceToolState>),
});
