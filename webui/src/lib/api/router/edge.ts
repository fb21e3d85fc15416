import { input, t } from './procedure';
import type { DeviceToolState } from './device';

// An agent's edge on a machine, with the command-line tools it reports.
export interface Edge {
  id: string;
  deviceId?: string;
  name?: string;
  status?: string;
  deviceType?: string;
  workspacePaths?: string[];
  workspacepaths?: string[];
  installedTools?: Record<string, DeviceToolState>;
}

export const edgeRouter = t.router({
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Edge[]),
  update: t.procedure
    .input(input<{ edgeId: string; updates: { workspacepaths?: string[]; name?: string } }>())
    .mutation(() => ({}) as Edge),
});
