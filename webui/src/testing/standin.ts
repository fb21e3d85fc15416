// The stand-in backend for tests that need a real peer: its own process on free loopback ports
// (so a jsdom test can use it too), with its test controls ("POST /__control/<name>") a call
// away. Stop it in afterAll; it also ends with the test process (its stdin closes).
import { spawn } from 'node:child_process';
import path from 'node:path';

export interface StandIn {
  base: string;
  control<T = unknown>(name: string, body?: unknown): Promise<T>;
  // A bearer token of a signed-in session for `email`.
  signIn(email: string): Promise<string>;
  close(): Promise<void>;
}

// Vitest's root is webui/ (under jsdom, import.meta.url is not a file address).
const SERVER = path.resolve(process.cwd(), '../tests/backend/server.js');

function launch(lifetimeSeconds: number): Promise<{ port: number; stop(): Promise<void> }> {
  const child = spawn(process.execPath, [SERVER, '--lifetime', String(lifetimeSeconds)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  return new Promise((resolve, reject) => {
    let out = '';
    child.once('error', reject);
    void exited.then(() => reject(new Error(`stand-in exited before it was ready: ${out}`)));
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const ready = /^READY (.*)$/m.exec(out);
      if (!ready) return;
      const { port } = JSON.parse(ready[1]!) as { port: number };
      resolve({
        port,
        async stop() {
          child.kill('SIGTERM');
          await exited;
        },
      });
    });
  });
}

export async function startStandIn(lifetimeSeconds = 120): Promise<StandIn> {
  const backend = await launch(lifetimeSeconds);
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
    close: () => backend.stop(),
  };
}
