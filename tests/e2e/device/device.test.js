// The device's own services with the real agent against the stand-in: the identity frame,
// the local discovery endpoint over raw sockets, the device policy on runs and file
// functions, and spare shells adopted by runs and replaced when killed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { EXE, backend, device, freePort, makeHome, writeCredentials, startBridge, waitFor } from '../bridge/harness.js';

const b64 = (s) => Buffer.from(s).toString('base64');


// An agent that is connected and authenticated; `prepare(home)` runs before it starts.
async function connectedAgent(n, { env = {}, prepare } = {}) {
  const dev = device(n);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  if (prepare) prepare(home);
  const p = startBridge(home, b.port, [], env);
  await p.waitFor(/✓ Authenticated/);
  const received = async () => (await b.control('bridge/received')).messages;
  const waitMessage = async (pred, ms = 10000) => {
    let found;
    await waitFor(async () => (found = (await received()).find(pred)), ms, () => p.stderr);
    return found;
  };
  const stop = async () => {
    await p.stop();
    await b.close();
  };
  return { dev, b, home, p, received, waitMessage, stop };
}

// Sends raw bytes and collects the answer until the agent closes the connection.
function rawRequest(port, text, { keepOpenMs = 0 } = {}) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const sock = net.connect(port, '127.0.0.1');
    let data = '';
    sock.on('data', (d) => (data += d));
    sock.on('error', reject);
    sock.on('close', () => resolve({ data, ms: Date.now() - started }));
    sock.on('connect', () => {
      sock.write(text);
      if (!keepOpenMs) sock.end();
    });
    setTimeout(() => sock.destroy(), 5000);
  });
}

test('identity frame and the local discovery endpoint', async () => {
  const port = await freePort();
  const a = await connectedAgent(21, { env: { BRIDGE_LOCAL_PORT: String(port) } });
  try {
    const identity = await a.waitMessage((m) => m.type === 'identity');
    assert.equal(identity.data.edge_version, 'd1d7fa9');
    assert.equal(identity.data.os, 'Linux');
    assert.equal(identity.data.deviceType, 'PC');
    assert.equal(identity.data.home, a.home);
    assert.equal(identity.data.cwd, process.cwd());
    assert.deepEqual(Object.keys(identity.data).slice(0, 12), ['edge_version', 'os', 'arch', 'hostname', 'kernel', 'distro', 'distro_version', 'deviceType', 'user', 'shell', 'home', 'cwd']);

    const ok = await rawRequest(port, 'GET /identity HTTP/1.1\r\nHost: x\r\nOrigin: chrome-extension://abc\r\n\r\n');
    assert.match(ok.data, /^HTTP\/1\.0 200 OK\r\n/);
    assert.match(ok.data, /\r\nAccess-Control-Allow-Origin: chrome-extension:\/\/abc\r\n/);
    assert.equal(ok.data.split('\r\n\r\n')[1], JSON.stringify({ deviceId: a.dev.deviceId }));

    const foreign = await rawRequest(port, 'GET /identity HTTP/1.1\r\nOrigin: http://example.com\r\n\r\n');
    assert.match(foreign.data, /^HTTP\/1\.0 200 OK\r\n/);
    assert.doesNotMatch(foreign.data, /Access-Control/);

    const preflight = await rawRequest(port, 'OPTIONS /identity HTTP/1.1\r\nOrigin: https://app.example\r\n\r\n');
    assert.match(preflight.data, /^HTTP\/1\.0 204 No Content\r\n/);
    assert.doesNotMatch(preflight.data, /Content-Length/);

    const other = await rawRequest(port, 'GET /identity?x=1 HTTP/1.1\r\n\r\n');
    assert.match(other.data, /^HTTP\/1\.0 404 Not Found\r\n/);

    // A client that never finishes its request is dropped unanswered; the agent goes on.
    const slow = await rawRequest(port, 'GET /identity HTTP/1.1\r\n', { keepOpenMs: 1 });
    assert.equal(slow.data, '');
    assert.ok(slow.ms < 2000, `dropped after ${slow.ms} ms`);
    await a.b.control('bridge/push', { message: { type: 'ping', requestId: 'after-slow' } });
    await a.waitMessage((m) => m.type === 'pong' && m.requestId === 'after-slow');
    assert.match((await rawRequest(port, 'GET /identity HTTP/1.0\r\n\r\n')).data, /^HTTP\/1\.0 200 OK/);
  } finally {
    await a.stop();
  }
});

test('the device policy confines runs and file functions', async () => {
  const a = await connectedAgent(22, {
    env: { BRIDGE_LOCAL_PORT: String(await freePort()) },
    prepare(home) {
      fs.mkdirSync(path.join(home, 'w'));
      fs.mkdirSync(path.join(home, 'other'));
      fs.writeFileSync(path.join(home, 'other', 'secret.txt'), 'keep out');
      fs.writeFileSync(path.join(home, '.config', 'quellmoth', 'policy.json'), JSON.stringify({ workspaces: ['~/w'] }));
    },
  });
  try {
    assert.match(a.p.stderr, new RegExp(`policy: 1 workspace\\(s\\) from ${a.home}/\\.config/quellmoth/policy\\.json \\(jail on\\)`));
    const push = (message) => a.b.control('bridge/push', { message });

    await push({ type: 'run', blockId: 'denied', cwd: path.join(a.home, 'other'), cmdB64: b64('true') });
    const denied = await a.waitMessage((m) => m.type === 'error' && m.blockId === 'denied');
    assert.equal(denied.code, 'POLICY_DENIED');
    assert.match(denied.message, /^device policy denies access to .*\/other — allow it on that machine with: quellmoth-bridge policy add "/);

    // Without a cwd a run starts in the first workspace.
    await push({ type: 'run', blockId: 'inside', cmdB64: b64('pwd') });
    const done = await a.waitMessage((m) => m.type === 'step_done' && m.blockId === 'inside');
    assert.equal(done.exitCode, 0);
    const out = (await a.received()).filter((m) => m.type === 'output' && m.blockId === 'inside');
    assert.match(out.map((m) => Buffer.from(m.data, 'base64').toString()).join(''), new RegExp(`${a.home}/w`));

    // The shell is jailed: its workspace and the system, but not the agent's credentials nor
    // the folder beside the workspace, however the path is put.
    const probe = [
      'echo made > made.txt && cat made.txt && rm made.txt',
      'uname -s',
      'cat ../.config/quellmoth/credentials.json; echo "creds=$?"',
      `sh -c 'cat ${a.home}/.config/quellmoth/credentials.json'; echo "creds-child=$?"`,
      'cat ../other/secret.txt; echo "sibling=$?"',
      'ls ~; echo "home=$?"',
    ].join('\n');
    await push({ type: 'run', blockId: 'jailed', cwd: path.join(a.home, 'w'), cmdB64: b64(probe) });
    await a.waitMessage((m) => m.type === 'step_done' && m.blockId === 'jailed');
    const jailed = (await a.received())
      .filter((m) => m.type === 'output' && m.blockId === 'jailed')
      .map((m) => Buffer.from(m.data, 'base64').toString())
      .join('');
    assert.match(jailed, /^made\r\nLinux\r\n/);
    for (const code of ['creds', 'creds-child', 'sibling', 'home']) assert.match(jailed, new RegExp(`${code}=[1-9]`));
    assert.match(jailed, /Permission denied/);
    assert.ok(!jailed.includes(a.dev.secret), jailed);
    assert.ok(!jailed.includes('keep out'), jailed);

    const call = (requestId, functionName, args) =>
      push({ type: 'FUNCTION_CALL_REQUEST_AGENT', payload: { requestId, agentId: 'ag', edgeId: 'ed', functionName, args } });
    const answer = (requestId) => a.waitMessage((m) => m.type === 'FUNCTION_CALL_RESULT_AGENT' && m.payload.requestId === requestId);

    await call('w1', 'write_file_b64', { path: '~/w/notes.txt', dataB64: b64('hello, device') });
    assert.deepEqual((await answer('w1')).payload, { requestId: 'w1', agentId: 'ag', edgeId: 'ed', success: true, result: { bytesWritten: 13, totalSize: 13 } });
    assert.equal(fs.readFileSync(path.join(a.home, 'w', 'notes.txt'), 'utf8'), 'hello, device');

    await call('r1', 'read_file_b64', { path: '~/w/notes.txt', offset: 7 });
    const read = (await answer('r1')).payload.result;
    assert.deepEqual(read, { bytesRead: 6, totalSize: 13, eof: true, dataB64: b64('device') });

    await call('r2', 'read_file_b64', { path: '~/other/secret.txt' });
    const refused = (await answer('r2')).payload;
    assert.equal(refused.success, false);
    assert.match(refused.error, /^device policy denies access to .*\/other\/secret\.txt/);
  } finally {
    await a.stop();
  }
});

// The shells among a process's children, from /proc: the agent's other child, its keeper, runs
// the agent's own executable.
function childrenOf(pid) {
  const out = [];
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    const text = fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
    if (text) out.push(...text.split(/\s+/).map(Number));
  }
  const ownExe = (c) => {
    try {
      return fs.readFileSync(`/proc/${c}/cmdline`, 'latin1').startsWith(`${EXE}\0`);
    } catch {
      return false;
    }
  };
  return out.filter((c) => !ownExe(c));
}

test('a slow shell turns the spare pool on; runs adopt spares and killed spares are replaced', async () => {
  const fixtureDir = makeHome();
  const slowShell = path.join(fixtureDir, 'slow-sh');
  fs.writeFileSync(slowShell, '#!/bin/sh\nsleep 0.2\nexec /bin/sh "$@"\n', { mode: 0o755 });
  const a = await connectedAgent(23, { env: { BRIDGE_SHELL: slowShell, BRIDGE_SPARES: '', BRIDGE_LOCAL_PORT: String(await freePort()) } });
  try {
    assert.match(a.p.stderr, /pty pool: cold spawn \d+ ms -> enabled/);
    const pid = a.p.child.pid;
    // Six spares, started one per loop turn.
    await waitFor(() => childrenOf(pid).length >= 6, 15000, () => a.p.stderr);
    await new Promise((r) => setTimeout(r, 500)); // each needs its 200 ms to become ready
    const spares = childrenOf(pid);

    await a.b.control('bridge/push', { message: { type: 'run', blockId: 'adopt', cmdB64: b64('echo pid=$$') } });
    const done = await a.waitMessage((m) => m.type === 'step_done' && m.blockId === 'adopt');
    assert.equal(done.exitCode, 0);
    assert.match(a.p.stderr, /PTY adopted /);
    assert.ok(spares.includes(done.shellPid), `shell ${done.shellPid} was one of the spares ${spares}`);

    const victim = childrenOf(pid).find((c) => c !== done.shellPid && spares.includes(c));
    process.kill(victim, 'SIGKILL');
    await waitFor(() => {
      const now = childrenOf(pid);
      return !now.includes(victim) && now.length >= 6;
    }, 15000, () => a.p.stderr);
  } finally {
    await a.stop();
  }
});
