// The stand-in backend for tests that need a real peer: started on free loopback ports, with its
// test controls ("POST /__control/<name>") a call away. Stop it in afterAll.
import { startBackend } from '../../../tests/backend/server.js';

import { standInClient, type StandIn } from './standinClient';

export type { StandIn };

export async function startStandIn(lifetimeSeconds = 120): Promise<StandIn> {
  const backend = await startBackend({ lifetime: lifetimeSeconds });
  return standInClient(`http://127.0.0.1:${backend.port}`, () => backend.close());
}
