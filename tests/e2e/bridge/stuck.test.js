// A shell's process that stays in the middle of its exec (tests/e2e/bridge/fixtures/exec_stall.c):
// reads of its /proc stat file wait as long as it does, and the prompt probe reads it while the
// step is quiet. The agent's loop must go on answering whatever waits there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';

const fixture = process.env.QUELLMOTH_EXEC_STALL;
const b64 = (s) => Buffer.from(s).toString('base64');

// The state letter of a process from its stat file ('' when gone); never read for the stuck one.
const state = (pid) => {
  try {
    return /\) (\S)/.exec(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'))[1];
  } catch {
    return '';
  }
};
const children = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
};

test('a process stuck in its exec holds neither the pongs nor the probe for good', { skip: !fixture && 'no exec_stall fixture' }, async (t) => {
  const dev = device(41);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, b.port);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'exec-stall-'));
  let server = 0;
  try {
    await p.waitFor(/Connecting to/);
    await waitFor(async () => (await b.control('bridge/info')).accepted > 0);
    const received = async () => (await b.control('bridge/received')).messages;
    let pings = 0;
    const pong = async () => {
      const id = `stuck-${pings++}`;
      await b.control('bridge/push', { message: { type: 'ping', requestId: id } });
      await waitFor(async () => (await received()).some((m) => m.type === 'pong' && m.requestId === id), 10000, () => p.stderr);
    };
    await pong();
    await p.waitFor(/✓ Authenticated/);

    await b.control('bridge/push', { message: { type: 'run', blockId: 'blk-1', cmdB64: b64(`${fixture} ${dir}`) } });
    let text = '';
    await waitFor(async () => {
      const frames = await received();
      text = Buffer.concat(frames.filter((f) => f.type === 'output').map((f) => Buffer.from(f.data, 'base64'))).toString();
      return /exec_stall: (holding|unavailable)/.test(text) || frames.some((f) => f.type === 'step_done');
    }, 15000, () => text + p.stderr);
    if (!/holding/.test(text)) return t.skip(`FUSE cannot be mounted here: ${text.trim()}`);
    server = Number(/server (\d+)/.exec(text)[1]);
    const shell = (await received()).find((f) => f.type === 'run_started').shellPid;

    // What reads the stuck process's stat waits with it: the agent's own thread, or the probe's
    // child. Seen waiting twice, by two different processes: the first child was given up on
    // and the one after it waits as well, while the loop answers every time.
    const agent = p.child.pid;
    const waiting = () => [agent, ...children(agent).filter((c) => c !== shell)].find((c) => state(c) === 'D');
    let first = 0;
    await waitFor(() => (first = waiting()), 15000, () => p.stderr);
    assert.notEqual(first, agent, 'the agent itself waits in a read of /proc');
    await pong();
    let second = 0;
    await waitFor(() => {
      second = waiting();
      return second && second !== first;
    }, 15000, () => p.stderr);
    assert.notEqual(second, agent, 'the agent itself waits in a read of /proc');
    await pong();
  } finally {
    if (server > 0) {
      try {
        process.kill(server, 'SIGKILL');
      } catch {}
    }
    await p.stop();
    await b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
