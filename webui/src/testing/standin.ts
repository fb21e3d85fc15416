// The stand-in backend for tests that need a real peer: started on free loopback ports, with its
// test controls ("POST /__control/<name>") a call away. Stop it in afterAll.
import { startBackend } from '../../../tests/backend/server.js';

import { standInClient, type StandIn } from './standinClient';

export type { StandIn };

// The lifetime only bounds a test that hangs: a test file's stand-in lasts for the whole file,
// which on a loaded machine has taken minutes, and one that closed early broke the tests after it.
export async function startStandIn(lifetimeSeconds = 600): Promise<StandIn> {
  const backend = await startBackend({ lifetime: lifetimeSeconds });
  return standInClient(`http://127.0.0.1:${backend.port}`, () => backend.close());
}
