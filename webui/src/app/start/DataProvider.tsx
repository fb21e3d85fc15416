// After sign-in: the user's projects, the realtime connection with the agents in parallel, then
// the devices and edges, then the default API key, which a framing page of the service receives.
import { useEffect } from 'react';
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { createLogger } from '../../lib/logger';
import { isEmbedded } from '../../lib/desktop/setting';
import { postToParent } from '../../lib/postMessage';
import { projectListQuery } from '../../features/projects';
import type { RealtimeConnection } from '../../lib/realtime';
import { agentSettingsListQuery, defaultApiKeyQuery } from '../../features/agents';
import { deviceListQuery, edgeListQuery } from '../../features/devices';
import { usePageWindowTitle } from './windowTitle';

const log = createLogger('data');

export type RealtimeLink = Pick<RealtimeConnection, 'connect' | 'onReconnect'>;

// Fresh from the backend, whatever the cache holds.
function fetchDevicesAndEdges(qc: QueryClient) {
  return Promise.all([qc.fetchQuery({ ...deviceListQuery(), staleTime: 0 }), qc.fetchQuery({ ...edgeListQuery(), staleTime: 0 })]);
}

// `live` turns false once the signed-in frame is gone (sign-out, another user): what is still on
// its way then asks nothing more and reports nothing.
export async function loadAfterSignIn(qc: QueryClient, realtime: RealtimeLink, live: () => boolean = () => true): Promise<void> {
  try {
    await qc.fetchQuery(projectListQuery());
    if (!live()) return;
    await Promise.all([realtime.connect().then(() => (live() ? fetchDevicesAndEdges(qc) : undefined)), qc.fetchQuery(agentSettingsListQuery())]);
    if (!live()) return;
    const key = await qc.fetchQuery(defaultApiKeyQuery());
    if (live() && isEmbedded()) postToParent({ type: 'LOGIN_SUCCESS', apiKey: key?.apiKey ?? null });
  } catch (e) {
    if (live()) log.error('Data loading failed:', e);
  }
}

export function DataProvider({ userId, realtime }: { userId: string; realtime: RealtimeLink }) {
  const qc = useQueryClient();
  usePageWindowTitle();
  useEffect(() => {
    let live = true;
    void loadAfterSignIn(qc, realtime, () => live);
    // A new socket may have missed device and edge changes.
    const off = realtime.onReconnect(() => {
      fetchDevicesAndEdges(qc).catch((e: unknown) => live && log.error('Data loading failed:', e));
    });
    return () => {
      live = false;
      off();
    };
  }, [qc, realtime, userId]);
  return null;
}
