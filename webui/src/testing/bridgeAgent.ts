// The real bridge agent enrolled with a stand-in backend, for page-environment tests that drive
// a machine end to end: a scratch HOME with the device's credentials, the executable
// (QUELLMOTH_EXE, else the build's) connected to the stand-in, and its standard error kept.
import { spawn, type ChildProcess } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { StandIn } from './standinClient';

// Tests run from webui/.
export const AGENT_EXE = process.env.QUELLMOTH_EXE || path.resolve(process.cwd(), '../build/bin/quellmoth');
export const FAKE_TOOLS_BIN = path.resolve(process.cwd(), '../tests/e2e/tools/fake-bin');

export interface BridgeAgent {
  home: string;
  deviceId: string;
  stderr(): string;
  stop(): Promise<void>;
}

async function until(what: string, check: () => boolean, ms: number, describe: () => string): Promise<void> {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error(`${what}: timed out; agent output:\n${describe()}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// Starts the agent as the stand-in's device `deviceId` and resolves once it is authenticated.
// `path` goes in front of the agent's PATH; `env` adds variables.
export async function startBridgeAgent(
  standIn: StandIn,
  deviceId: string,
  opts: { path?: string[]; env?: Record<string, string> } = {},
): Promise<BridgeAgent> {
  const secret = crypto.randomBytes(16).toString('hex');
  const { publicKey } = await standIn.control<{ publicKey: string }>('bridge/seed', { devices: [{ deviceId, secret }] });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-agent-'));
  const dir = path.join(home, '.config', 'quellmoth');
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const profile = { deviceId, deviceSecret: secret, backendPubkey: publicKey };
  fs.writeFileSync(path.join(dir, 'credentials.json'), JSON.stringify({ sets: { dev: profile } }), { mode: 0o600 });
  const port = new URL(standIn.base).port;
  const child: ChildProcess = spawn(AGENT_EXE, ['bridge', '--host', '127.0.0.1', '--port', port], {
    env: {
      PATH: [...(opts.path ?? []), process.env.PATH ?? '/usr/bin:/bin'].join(':'),
      HOME: home,
      BRIDGE_TEST_BACKOFF_SCALE: '0.02',
      BRIDGE_SPARES: '0',
      ...opts.env,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  let exited = false;
  child.stderr!.on('data', (d: Buffer) => (stderr += d.toString()));
  const gone = new Promise<void>((resolve) => child.once('exit', () => ((exited = true), resolve())));
  const agent: BridgeAgent = {
    home,
    deviceId,
    stderr: () => stderr,
    async stop() {
      if (!exited) child.kill('SIGKILL');
      await gone;
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
  try {
    await until('the agent authenticated', () => stderr.includes('✓ Authenticated') || exited, 20_000, () => stderr);
    if (exited) throw new Error(`the agent ended:\n${stderr}`);
  } catch (e) {
    await agent.stop();
    throw e;
  }
  return agent;
}
