// Desktop services that start with the signed-in application: the bridge child, unless the
// process was started with "--no-daemon"; the folders named with -w on this machine's device;
// notices for the native panes' downloads.
import { useEffect, useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { createLogger } from '../../lib/logger';
import { getCliArgs } from '../../lib/desktop/process';
import { localBridgeDeviceId, startBridge, subscribeBridgeStatus } from '../../features/bridge';
import { deviceListQuery, edgeListQuery } from '../../entities/devices';
import { agentSettingsListQuery } from '../../entities/agents';
import { useViewStore } from '../../entities/projects';
import { useAuthStore } from '../../entities/auth';
import { watchDownloads } from '../../features/downloads';
import { useCliArgs } from './cliArgs';
import { addWorkspaceFolders, ownDeviceEdge, workspacePathsFromArgs } from './workspaceFolders';

const log = createLogger('desktop');
let started = false;
let foldersRan = false;

function useLocalDeviceId(): string {
  const [id, setId] = useState(localBridgeDeviceId);
  useEffect(() => subscribeBridgeStatus(() => setId(localBridgeDeviceId())), []);
  return id;
}

function useWorkspaceFolders(): void {
  const qc = useQueryClient();
  const args = useCliArgs((s) => s.args);
  const localId = useLocalDeviceId();
  // The data provider loads these; the step only waits for them.
  const devices = useQuery({ ...deviceListQuery(), enabled: false }).data;
  const edges = useQuery({ ...edgeListQuery(), enabled: false }).data;
  const agents = useQuery({ ...agentSettingsListQuery(), enabled: false }).data;
  const projectId = useViewStore((s) => s.projectId);
  const setProjectAgent = useAuthStore((s) => s.updateProjectAgentMapping);
  useEffect(() => {
    if (foldersRan || !devices || !edges || !agents || !projectId) return;
    const paths = workspacePathsFromArgs(args);
    if (paths.length === 0) return;
    const edge = ownDeviceEdge(edges, devices, localId);
    if (!edge) return;
    foldersRan = true;
    addWorkspaceFolders(qc, { paths, edge, agents, projectId, setProjectAgent: (p, a) => setProjectAgent(p, a) }).catch((e: unknown) =>
      log.error('Failed to add the workspace folders:', e),
    );
  }, [qc, args, localId, devices, edges, agents, projectId, setProjectAgent]);
}

export function DesktopProvider({ children }: { children?: ReactNode }) {
  useEffect(() => {
    if (started) return;
    started = true;
    void (async () => {
      const args = await getCliArgs();
      if (args.includes('--no-daemon')) {
        log.info('bridge daemon disabled via --no-daemon');
        return;
      }
      try {
        await startBridge();
      } catch (e) {
        log.error('bridge failed to start', e);
      }
    })();
  }, []);
  useEffect(() => watchDownloads(), []);
  useWorkspaceFolders();
  return <>{children}</>;
}
