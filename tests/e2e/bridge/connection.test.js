// The real agent against the stand-in backend on loopback: handshake, authentication, the
// server's close codes, reconnection and one agent per device.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';

const AUTH = /✓ Authenticated/;

// One stand-in backend and one home for a test, with the agents it starts there; all of them
// are stopped when the test ends, passed or not. `creds` is written to the home's credentials,
// pinned to the backend's key unless it names another.
async function withBridge({ seed, creds }, body) {
  const b = await backend(seed);
  const home = makeHome();
  if (creds) writeCredentials(home, { publicKey: b.publicKey, ...creds });
  const started = [];
  const start = (args = [], env = {}) => {
    const agent = startBridge(home, b.port, args, env);
    started.push(agent);
    return agent;
  };
  try {
    await body({ b, home, start });
  } finally {
    for (const agent of started) await agent.stop();
    await b.close();
  }
}

test('authenticates with the pinned key and sends auth, then identity', async () => {
  const dev = device(1);
  await withBridge({ seed: { devices: [dev] }, creds: { ...dev, email: 'ada@example.com' } }, async ({ b, start }) => {
    const p = start([], { BRIDGE_DEBUG_WIRE: '' });
    await p.waitFor(/✓ Authenticated as ada@example.com/);
    await p.waitFor(/→ send \(\d+\) \{"type":"identity"/);
    assert.match(p.stderr, /→ send \(\d+\) <redacted: credential frame>/);
    assert.match(p.stderr, /← recv \(35\) \{"type":"ping","requestId":"hello"\}/);
    await waitFor(async () => (await b.control('bridge/received')).messages.some((m) => m.type === 'identity'));
    const { messages } = await b.control('bridge/received');
    assert.equal(messages[0].type, 'auth');
    assert.equal(messages[0].deviceId, dev.deviceId);
    assert.equal(messages[0].hasSecret, true);
    assert.match(p.stderr, /Connecting to 127\.0\.0\.1:\d+ \(device: dev-1-01…, bridge d1d7fa9\) \.\.\./);
    // Secrets never reach the output.
    assert.ok(!p.stderr.includes(dev.secret));
  });
});

test('a server key that differs from the pinned one fails the handshake and retries', async () => {
  const dev = device(2);
  await withBridge({ seed: { devices: [dev] }, creds: { ...dev, publicKey: 'ab'.repeat(32) } }, async ({ b, start }) => {
    const p = start();
    await p.waitFor(/Connection failed: noise handshake failed \(server identity changed/);
    await p.waitFor(/Reconnecting in 1s \(attempt 1\/20\)/);
    await p.waitFor(/Reconnecting in 2s \(attempt 2\/20\)/);
    // The same failure in a row is printed once.
    assert.equal(p.count('Connection failed'), 1);
    assert.equal((await b.control('bridge/info')).accepted, 0);
  });
});

test('4401 with unchanged credentials prints the hint once and keeps retrying', async () => {
  const dev = device(3);
  const seed = { devices: [{ deviceId: dev.deviceId, secret: 'something-else' }] };
  await withBridge({ seed, creds: dev }, async ({ start }) => {
    const p = start();
    await p.waitFor(/Disconnected by server \(code=4401\): invalid device credentials\./);
    await p.waitFor(/Device credentials rejected by server/);
    await p.waitFor(/attempt 3\/20/);
    assert.equal(p.count('Device credentials rejected'), 1);
    assert.equal(p.exited, null);
  });
});

test('4401 after new credentials were saved adopts them and reconnects at once', async () => {
  const old = device(4);
  const fresh = device(5);
  await withBridge({ seed: { devices: [fresh] }, creds: old }, async ({ b, home, start }) => {
    const p = start();
    await p.waitFor(/code=4401/);
    writeCredentials(home, { ...fresh, publicKey: b.publicKey });
    await p.waitFor(/Credentials changed on disk — reloading and reconnecting\.\.\./, 15000);
    await p.waitFor(AUTH);
    const { messages } = await b.control('bridge/received');
    assert.equal(messages.filter((m) => m.type === 'auth').pop().deviceId, fresh.deviceId);
  });
});

test('4403 ends the agent with exit code 1', async () => {
  const dev = device(6);
  await withBridge({ seed: { devices: [dev] }, creds: dev }, async ({ b, start }) => {
    const p = start();
    await p.waitFor(AUTH);
    await b.control('bridge/close', { code: 4403, reason: 'token expired' });
    const { code } = await p.exit;
    assert.equal(code, 1);
    assert.match(p.stderr, /Disconnected by server \(code=4403\): token expired\./);
    assert.match(p.stderr, /error: vantrel session token rejected by server \(expired\?\)\./);
  });
});

test('a dropped TCP connection is followed by a reconnect that authenticates again', async () => {
  const dev = device(7);
  await withBridge({ seed: { devices: [dev] }, creds: dev }, async ({ b, start }) => {
    const p = start();
    await p.waitFor(AUTH);
    await b.control('bridge/down', { ms: 300 });
    await b.control('bridge/drop');
    // A FIN reads as end of stream, a reset as a socket error: either ends the attempt.
    await p.waitFor(/Connection failed: (TCP EOF \(peer closed without WS CLOSE\)|socket error \(revents=0x[0-9a-f]+\)|recv\(\) failed \(errno \d+\))\./);
    await p.waitFor(/Reconnecting in 1s \(attempt 1\/60\)/);
    await waitFor(() => p.count('✓ Authenticated') === 2, 15000, () => p.stderr);
    assert.equal((await b.control('bridge/info')).accepted, 2);
  });
});

test('a second agent for the same device is refused; --kill takes over', async () => {
  const dev = device(8);
  await withBridge({ seed: { devices: [dev] }, creds: dev }, async ({ home, start }) => {
    const first = start();
    await first.waitFor(AUTH);
    const pidFile = path.join(home, '.config/quellmoth', `bridge-${dev.deviceId}.pid`);
    assert.equal(fs.readFileSync(pidFile, 'utf8'), `${first.child.pid}\n`);
    const second = start();
    const { code } = await second.exit;
    assert.equal(code, 1);
    assert.match(second.stderr, /error: another quellmoth-bridge is already running for device dev-8-01… \(, profile dev\)\./);
    assert.match(second.stderr, new RegExp(`It is pid ${first.child.pid}`));
    const third = start(['--kill']);
    await third.waitFor(new RegExp(`kill: stopping existing bridge \\(pid ${first.child.pid}\\)`));
    const gone = await first.exit;
    assert.equal(gone.signal, 'SIGKILL');
    await third.waitFor(AUTH);
  });
});

test('--kill leaves a process that is not our bridge alone', async () => {
  const dev = device(9);
  await withBridge({ seed: { devices: [dev] }, creds: dev }, async ({ home, start }) => {
    const first = start();
    await first.waitFor(AUTH);
    // A pid file naming this test's own process: --kill must not signal it.
    const pidFile = path.join(home, '.config/quellmoth', `bridge-${dev.deviceId}.pid`);
    fs.writeFileSync(pidFile, `${process.pid}\n`);
    const other = start(['--kill']);
    const { code } = await other.exit;
    assert.equal(code, 1);
    assert.match(other.stderr, /already running/);
    // The refusal names the pid file and does not tell the user to kill this unrelated process.
    assert.ok(other.stderr.includes(`The lock is held by a process that is not a bridge: the pid file ${pidFile}\n`), other.stderr);
    assert.ok(!other.stderr.includes(`kill ${process.pid}`), other.stderr);
    assert.equal(first.exited, null);
  });
});

test('vantrel mode authenticates with a session token, announces itself, and 4403 ends it', async () => {
  const todo = '123e4567-e89b-12d3-a456-426614174000';
  await withBridge({ seed: { sessionTokens: ['sess-ok'] } }, async ({ b, start }) => {
    const good = start(['--vantrel', todo, '--workspace', '/tmp'], { QUELLMOTH_VANTREL_TOKEN: 'sess-ok' });
    const bad = start(['--vantrel', todo, '-A', 'sess-bad']);
    await good.waitFor(/✓ Authenticated/);
    await waitFor(() => good.stdout.includes(`BRIDGE_READY id=vantrel-${todo}\n`), 5000, () => good.stdout);
    assert.match(good.stderr, new RegExp(`vantrel session for todo ${todo} \\(workspace: /tmp\\)`));
    const auth = (await b.control('bridge/received')).messages.find((m) => m.type === 'auth' && m.hasSessionToken);
    assert.equal(auth.vantrel, true);
    assert.equal(auth.todoId, todo);
    const { code } = await bad.exit;
    assert.equal(code, 1);
    assert.match(bad.stderr, /Disconnected by server \(code=4403\): session token rejected\./);
    assert.equal(good.exited, null);
  });
});

test('a session token given with -A is blanked in the agent\'s command line, and still authenticates', async () => {
  const todo = '123e4567-e89b-12d3-a456-426614174001';
  const secret = 'sess-visible-nowhere-0123456789';
  await withBridge({ seed: { sessionTokens: [secret] } }, async ({ start }) => {
    const agents = [start(['--vantrel', todo, '-A', secret]), start(['--vantrel', todo, `--session-token=${secret}`])];
    for (const agent of agents) {
      await agent.waitFor(/✓ Authenticated/);
      const cmdline = fs.readFileSync(`/proc/${agent.child.pid}/cmdline`, 'latin1');
      assert.ok(!cmdline.includes(secret), JSON.stringify(cmdline));
      assert.ok(cmdline.includes('--vantrel\0' + todo), JSON.stringify(cmdline));
      // Nor in its children's, the prompt probe's among them, forked from the same memory.
      const pid = agent.child.pid;
      const children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean);
      assert.ok(children.length > 0, 'the agent has its probe child');
      for (const c of children) assert.ok(!fs.readFileSync(`/proc/${c}/cmdline`, 'latin1').includes(secret), `child ${c}`);
    }
  });
});

test('a backend message too big to read is refused with an error frame and CLOSE 1009, then the agent reconnects', async () => {
  const dev = device(8);
  await withBridge({ seed: { devices: [dev] }, creds: dev }, async ({ b, start }) => {
    const p = start();
    await p.waitFor(AUTH);
    // The largest frame the agent reads passes untouched (it is no Noise message, so it fails
    // to decrypt: that is another refusal, with its own text).
    await b.control('bridge/received', { clear: true });
    await b.control('bridge/push-raw', { size: 65 * 1024 });
    await p.waitFor(/error MESSAGE_TOO_LARGE: a message from the backend exceeds 65558 bytes/);
    await p.waitFor(/Connection failed: WS frame exceeds rx capacity \(65568 bytes\)\./);
    await waitFor(async () => (await b.control('bridge/received')).closes.length > 0, 15000);
    const { messages, closes } = await b.control('bridge/received');
    const refusal = messages.find((m) => m.type === 'error');
    assert.deepEqual(refusal, {
      type: 'error',
      code: 'MESSAGE_TOO_LARGE',
      message: 'a message from the backend exceeds 65558 bytes and was not read; reconnecting',
    });
    assert.deepEqual(closes[0], { code: 1009, reason: 'message too big' });
    await waitFor(() => p.count('✓ Authenticated') === 2, 15000, () => p.stderr);
  });
});
