// A burst of runs on the real agent: new shells start no more at once than the agent has
// processors, each after the one before it is up, and every run still goes through; a shell
// whose start hangs holds the next one back for a second, not for as long as it hangs. The shell
// is bash behind a wrapper that logs its start and may be slow to start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';
import { scaled } from '../slowdown.js';

const b64 = (s) => Buffer.from(s).toString('base64');

// The first processor this test may run on: the agent is pinned to it, so one shell starts at once.
const firstCpu = () => {
  const list = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1];
  return list.split(',')[0].split('-')[0];
};

// A shell that notes when it started and then, for `delay` seconds (a file's content, read
// first at each start, so a change after the note is for the next shell), stays in its start
// before it becomes bash.
function slowShell(dir) {
  const shell = path.join(dir, 'slow-shell');
  fs.writeFileSync(
    shell,
    `#!/bin/bash\ndelay=$(cat "${dir}/delay")\necho "$(date +%s%N)" >>"${dir}/starts"\nsleep "$delay"\nexec /bin/bash "$@"\n`,
    { mode: 0o755 },
  );
  return shell;
}

async function agent(n, dir, env = {}) {
  const dev = device(n);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, b.port, [], { BRIDGE_SHELL: slowShell(dir), ...env }, ['taskset', '-c', firstCpu()]);
  await p.waitFor(/Connecting to/);
  await waitFor(async () => (await b.control('bridge/info')).accepted > 0);
  await b.control('bridge/push', { message: { type: 'ping', requestId: 'hello' } });
  await p.waitFor(/✓ Authenticated/);
  const frames = async () => (await b.control('bridge/received')).messages;
  const run = (i) => b.control('bridge/push', { message: { type: 'run', blockId: `b${i}`, cmdB64: b64(`echo ran-${i}`) } });
  const starts = () => fs.readFileSync(path.join(dir, 'starts'), 'utf8').trim().split('\n').map((t) => Number(t) / 1e6);
  const done = (count) =>
    waitFor(async () => (await frames()).filter((f) => f.type === 'step_done').length >= count, 30000, () => p.stderr);
  return { b, p, frames, run, starts, done };
}

test('a burst of runs starts its shells one after another on one processor, and every run ends', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'starts-'));
  fs.writeFileSync(path.join(dir, 'delay'), '0.3');
  // A hold longer than any start here, so that a busy machine's slow start never lets the next
  // shell go ahead of the one before it.
  const a = await agent(61, dir, { QUELLMOTH_TEST_START_HOLD_MS: '60000' });
  try {
    for (let i = 0; i < 4; i++) await a.run(i);
    await a.done(4);
    const frames = await a.frames();
    const text = Buffer.concat(frames.filter((f) => f.type === 'output').map((f) => Buffer.from(f.data, 'base64'))).toString();
    for (let i = 0; i < 4; i++) assert.match(text, new RegExp(`ran-${i}\\r\\n`));
    assert.deepEqual(frames.filter((f) => f.type === 'step_done').map((f) => f.exitCode), [0, 0, 0, 0]);
    // Each shell began after the one before it had spent its 0.3 s and was up.
    const starts = a.starts();
    assert.equal(starts.length, 4);
    for (let i = 1; i < 4; i++) assert.ok(starts[i] - starts[i - 1] >= 290, `shell ${i} began ${(starts[i] - starts[i - 1]).toFixed(0)} ms after the one before`);
  } finally {
    await a.p.stop();
    await a.b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a shell whose start hangs holds the next run back for a second, not for the whole hang', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'starts-'));
  fs.writeFileSync(path.join(dir, 'delay'), '5');
  const a = await agent(62, dir);
  try {
    // The hanging shell is started after this moment, and the second one, held for a second
    // from that start, at least a second after it.
    const pushed = Date.now();
    await a.run(0);
    await waitFor(() => fs.existsSync(path.join(dir, 'starts')), 10000);
    // The next shells start at once.
    fs.writeFileSync(path.join(dir, 'delay'), '0');
    const again = Date.now();
    await a.run(1);
    await waitFor(async () => (await a.frames()).some((f) => f.type === 'step_done' && f.blockId === 'b1'), 10000, () => a.p.stderr);
    const [, second] = a.starts();
    assert.ok(second - pushed >= 995, `the second shell began ${(second - pushed).toFixed(0)} ms after the first run was sent`);
    assert.ok(second - again < scaled(4000), `the second shell began ${(second - again).toFixed(0)} ms after it was sent`);
    // The hanging one still runs once it is up.
    await a.done(2);
  } finally {
    await a.p.stop();
    await a.b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
