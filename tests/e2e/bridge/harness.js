// Shared pieces of the agent's end-to-end tests: the stand-in backend in this process, a
// temporary HOME with seeded credentials, and the real executable with its output watched.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { scaled } from '../slowdown.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const { startBackend } = await import(path.join(here, '../../backend/server.js'));

export const EXE = process.env.QUELLMOTH_EXE || path.join(here, '../../../build/bin/quellmoth');

// Calls the stand-in's test controls at `origin` ("http://127.0.0.1:N"): POST
// /__control/<name> with a JSON body, answering the control's JSON or throwing its error.
//
// A call that finds its kept-alive connection already closed by the stand-in (the test's event
// loop was held by a synchronous screenshot while the idle connection timed out) is reset before
// the stand-in read it, so it is sent once more on a new connection.
export function controller(origin) {
  const post = (name, body) => fetch(`${origin}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) });
  const stale = (e) => ['ECONNRESET', 'EPIPE', 'UND_ERR_SOCKET'].includes(e?.cause?.code);
  return async (name, body = {}) => {
    const r = await post(name, body).catch((e) => {
      if (stale(e)) return post(name, body);
      throw e;
    });
    const out = await r.json();
    if (r.status !== 200) throw new Error(`control ${name}: ${out.error ?? JSON.stringify(out)}`);
    return out;
  };
}

export async function backend(seed = {}) {
  const b = await startBackend({ lifetime: 120 });
  const control = controller(`http://127.0.0.1:${b.port}`);
  const info = await control('bridge/seed', seed);
  return { ...b, control, publicKey: info.publicKey };
}

// A loopback port free at the moment of asking.
export async function freePort() {
  const srv = net.createServer();
  await new Promise((r) => srv.listen(0, '127.0.0.1', r));
  const { port } = srv.address();
  await new Promise((r) => srv.close(r));
  return port;
}

export function device(n = 1) {
  return { deviceId: `dev-${n}-0123456789abcdef`, secret: `secret-${n}-${Math.random().toString(36).slice(2)}` };
}

// A HOME whose credentials hold `profile` under the name the agent picks for a loopback
// host ("dev").
export function makeHome() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-bridge-'));
}

export function writeCredentials(home, { deviceId, secret, publicKey, email = '' }) {
  const dir = path.join(home, '.config', 'quellmoth');
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const profile = { deviceId, deviceSecret: secret, backendPubkey: publicKey };
  if (email) profile.userEmail = email;
  fs.writeFileSync(path.join(dir, 'credentials.json'), JSON.stringify({ sets: { dev: profile } }, null, 2), { mode: 0o600 });
}

// The real agent logged in as the seeded machine (edge) of the stand-in's user `email`, once it
// has sent its identity. Answers the user, the machine, the model's dump, the agent and its HOME,
// which the caller stops and removes; an agent that never gets there is stopped here.
export async function startSeededMachine(control, port, email, env = {}) {
  const { users } = await control('model.seed');
  const me = users.find((u) => u.email === email);
  const dump = await control('model.dump');
  const edge = dump.edges.find((e) => e.userId === me.id);
  const secret = `secret-${Math.random().toString(36).slice(2)}`;
  const info = await control('bridge/seed', { devices: [{ deviceId: edge.deviceId, secret }] });
  const home = makeHome();
  writeCredentials(home, { deviceId: edge.deviceId, secret, publicKey: info.publicKey });
  const bridge = startBridge(home, port, [], env);
  try {
    await waitFor(async () => (await control('bridge/received')).messages.some((m) => m.type === 'identity'), 15000, () => bridge.stderr);
  } catch (e) {
    await bridge.stop();
    fs.rmSync(home, { recursive: true, force: true });
    throw e;
  }
  return { me, edge, dump, bridge, home };
}

// `prefix` runs the agent through another command (taskset, for one).
export function startBridge(home, port, extra = [], env = {}, prefix = []) {
  const argv = [...prefix, EXE, 'bridge', '--host', '127.0.0.1', '--port', String(port), ...extra];
  const child = spawn(argv[0], argv.slice(1), {
    env: {
      PATH: process.env.PATH,
      HOME: home,
      BRIDGE_TEST_BACKOFF_SCALE: '0.02',
      // No spare shells unless a test asks (an empty value lets the agent measure): on a slow
      // machine the pool is on, and six shell starts per agent only slow the other tests.
      BRIDGE_SPARES: '0',
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const proc = { child, stderr: '', stdout: '', exited: null };
  child.stderr.on('data', (d) => (proc.stderr += d));
  child.stdout.on('data', (d) => (proc.stdout += d));
  proc.exit = new Promise((resolve) => child.on('exit', (code, signal) => resolve((proc.exited = { code, signal }))));
  proc.waitFor = (pattern, ms = 10000, from = 0) => waitFor(() => pattern.test(proc.stderr.slice(from)), ms, () => proc.stderr);
  proc.count = (pattern) => (proc.stderr.match(new RegExp(pattern, 'g')) || []).length;
  proc.stop = async () => {
    if (!proc.exited) child.kill('SIGKILL');
    await proc.exit;
  };
  return proc;
}

// `ms` is for a quiet machine; a busy one gets more (slowdown.js).
export async function waitFor(check, ms = 10000, describe = () => '') {
  ms = scaled(ms);
  const until = Date.now() + ms;
  while (Date.now() < until) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error(`timed out waiting; output so far:\n${describe()}`);
}
