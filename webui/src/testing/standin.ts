// The stand-in backend for tests that need a real peer: started on free loopback ports, with its
// test controls ("POST /__control/<name>") a call away. Stop it in afterAll.
import { startBackend } from '../../../tests/backend/server.js';

export interface StandIn {
  base: string;
  control<T = unknown>(name: string, body?: unknown): Promise<T>;
  // A bearer token of a signed-in session for `email`.
  signIn(email: string): Promise<string>;
  close(): Promise<void>;
}

export async function startStandIn(lifetimeSeconds = 120): Promise<StandIn> {
  const backend = await startBackend({ lifetime: lifetimeSeconds });
  const base = `http://127.0.0.1:${backend.port}`;
  async function control<T = unknown>(name: string, body: unknown = {}): Promise<T> {
    const res = await fetch(`${base}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
    const out = (await res.json()) as T & { error?: string };
    if (!res.ok) throw new Error(`${name}: ${out.error ?? res.status}`);
    return out;
  }
  return {
    base,
    control,
    async signIn(email) {
      const { token } = await control<{ token: string }>('web.oneTimeToken', { email });
      const res = await fetch(`${base}/api/auth/one-time-token/verify`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ token }),
      });
      return res.headers.get('set-auth-token') ?? '';
    },
    close: () => backend.close(),
  };
}
