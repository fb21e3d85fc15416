// The face of a stand-in backend listening on loopback: its test controls
// ("POST /__control/<name>") and a signed-in session, however the stand-in was started.
export interface StandIn {
  base: string;
  control<T = unknown>(name: string, body?: unknown): Promise<T>;
  // A bearer token of a signed-in session for `email`.
  signIn(email: string): Promise<string>;
  close(): Promise<void>;
}

// The controls and sign-in of a stand-in listening at `base`, however it was started.
export function standInClient(base: string, close: () => Promise<void>): StandIn {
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
    close,
  };
}
