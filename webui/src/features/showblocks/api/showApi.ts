// The show blocks' REST calls: card bodies, sharing, renaming, preview tunnels.
import { queryOptions } from '@tanstack/react-query';
import { authRequest, executeRequest } from '../../../lib/api/rest';
import { tunnelUrl, type ShowBlock } from '../logic';

const CARD_FRESH_MS = 60_000;

export const cardBodyQuery = (projectId: string, cardRef: string) =>
  queryOptions({
    queryKey: ['show-card', projectId, cardRef],
    queryFn: async () => (await executeRequest(`/resources/cards/${encodeURIComponent(projectId)}/${encodeURIComponent(cardRef)}`, { params: { body: '1' } })).text(),
    staleTime: CARD_FRESH_MS,
    retry: (count, e) => count < 2 && !String((e as Error)?.message).includes('(404)'),
  });

const blockPath = (todoId: string, b: ShowBlock) => `/resources/show/${encodeURIComponent(todoId)}/${encodeURIComponent(b.alias || b.id)}`;

export async function shareBlock(todoId: string, b: ShowBlock): Promise<string> {
  const out = (await authRequest<{ url?: string }>(`${blockPath(todoId, b)}/share`, { method: 'POST', body: '{}' })) as { url?: string };
  if (!out.url) throw new Error('no link');
  return out.url;
}

export const unshareBlock = (todoId: string, b: ShowBlock) => authRequest(`${blockPath(todoId, b)}/share`, { method: 'DELETE' });

export const renameBlock = (todoId: string, b: ShowBlock, title: string) => authRequest(blockPath(todoId, b), { method: 'PATCH', body: JSON.stringify({ title }) });

export async function createTunnel(b: ShowBlock): Promise<string> {
  const out = (await authRequest<{ url?: string }>('/preview/session', { method: 'POST', body: JSON.stringify({ edgeId: b.edgeId, port: b.port }) })) as { url?: string };
  if (typeof out.url !== 'string' || !out.url) throw new Error('The tunnel answered without an address');
  return tunnelUrl(out.url, b.localUrl);
}

const probes = new Map<string, Promise<boolean>>();
const PROBE_MS = 30_000;

// Whether this page reaches the local address itself. One probe per origin at a time.
export function probeLocal(localUrl: string): Promise<boolean> {
  let origin: string;
  try {
    origin = new URL(localUrl).origin;
  } catch {
    return Promise.resolve(false);
  }
  const running = probes.get(origin);
  if (running) return running;
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), PROBE_MS);
  const init: RequestInit & { targetAddressSpace?: string } = { mode: 'no-cors', signal: ctl.signal, cache: 'no-store', targetAddressSpace: 'loopback' };
  const p = fetch(localUrl, init)
    .then(() => true, () => false)
    .finally(() => {
      clearTimeout(timer);
      probes.delete(origin);
    });
  probes.set(origin, p);
  return p;
}
