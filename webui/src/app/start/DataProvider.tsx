// After sign-in: the user's projects, the realtime connection with the agents in parallel, then
// the devices and edges, then the default API key, which a framing page of the service receives.
import { useEffect } from 'react';
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { createLogger } from '../../lib/logger';
import { isEmbedded } from '../../lib/desktop/setting';
import { postToParent } from '../../lib/postMessage';
import { projectListQuery } from '../../entities/projects';
import type { RealtimeConnection } from '../../lib/realtime';
import { agentSettingsListQuery, defaultApiKeyQuery } from '../../entities/agents';
import { deviceListQuery, edgeListQuery } from '../../entities/devices';
import { usePageWindowTitle } from './windowTitle';

const log = createLogger('data');

export type RealtimeLink = Pick<RealtimeConnection, 'connect' | 'onReconnect'>;

// Fresh from the backend, whatever the cache holds.
function fetchDevicesAndEdges(qc: QueryClient) {
  return Promise.all([qc.fetchQuery({ ...deviceListQuery(), staleTime: 0 }), qc.fetchQuery({ ...edgeListQuery(), staleTime: 0 })]);
}

// Resolves once the project list is in the cache (true), or false when `signal` ends first. The
// board offers the user a retry of a list that failed; the rest of the start-up waits for it.
export function projectListArrived(qc: QueryClient, signal: AbortSignal): Promise<boolean> {
  const key = projectListQuery().queryKey;
  return new Promise((resolve) => {
    const done = (arrived: boolean) => {
      off();
      signal.removeEventListener('abort', onAbort);
      resolve(arrived);
    };
    const onAbort = () => done(false);
    const off = qc.getQueryCache().subscribe(() => {
      if (qc.getQueryState(key)?.status === 'success') done(true);
    });
    signal.addEventListener('abort', onAbort);
    if (signal.aborted) done(false);
    else if (qc.getQueryState(key)?.status === 'success') done(true);
  });
}

// `signal` ends once the signed-in frame is gone (sign-out, another user): what is still on its
// way then asks nothing more and reports nothing.
export async function loadAfterSignIn(qc: QueryClient, realtime: RealtimeLink, signal: AbortSignal = new AbortController().signal): Promise<void> {
  const live = () => !signal.aborted;
  try {
    try {
      await qc.fetchQuery(projectListQuery());
    } catch (e) {
      // Without projects nothing else is asked; the rest follows once a retry brings the list.
      if (live()) log.error('Data loading failed:', e);
      if (!(await projectListArrived(qc, signal))) return;
    }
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
    const frame = new AbortController();
    void loadAfterSignIn(qc, realtime, frame.signal);
    // A new socket may have missed device and edge changes.
    const off = realtime.onReconnect(() => {
      fetchDevicesAndEdges(qc).catch((e: unknown) => !frame.signal.aborted && log.error('Data loading failed:', e));
    });
    return () => {
      frame.abort();
      off();
    };
  }, [qc, realtime, userId]);
  return null;
}
