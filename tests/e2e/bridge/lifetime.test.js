// Nothing the agent starts outlives it, however it ends: asked to stop (SIGTERM from the
// application or a service manager, SIGINT from Ctrl-C) it cleans up and exits 1 as run mode
// does; killed outright, its shells' sessions and its workers still go. It is holding a run in a
// PTY shell with a long command and a background job that ignores hangups, a spare shell, a
// tool probe stuck in a tool's child, and a preview request the local server never answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { EXE, backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';
import { descendants, describe, leftOf, madeBy } from './procs.js';

const b64 = (s) => Buffer.from(s).toString('base64');
const probeLine = (name, command) => `${name}\t${b64(command)}\t\n`;

async function busyAgent(n) {
  let held = 0;
  const site = http.createServer((req, res) => {
    held++;
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.write('partial'); // never ends
  });
  await new Promise((r) => site.listen(0, '127.0.0.1', r));
  const dev = device(n);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const bin = path.join(home, 'bin');
  fs.mkdirSync(bin);
  // A tool whose version query hangs in a child of its own.
  fs.writeFileSync(path.join(bin, 'hangtool'), '#!/bin/sh\nsleep 303\necho "hangtool 1"\n', { mode: 0o755 });
  const bridge = startBridge(home, b.port, [], { PATH: `${bin}:${process.env.PATH}`, BRIDGE_SPARES: '1' });
  const close = async () => {
    await bridge.stop();
    await b.close();
    site.closeAllConnections();
    site.close();
    fs.rmSync(home, { recursive: true, force: true });
  };
  try {
    await waitFor(async () => (await b.control('bridge/received')).messages.some((m) => m.type === 'identity'), 15000, () => bridge.stderr);
    const push = (message) => b.control('bridge/push', { message });
    await push({ type: 'run', blockId: 'blk-1', cmdB64: b64('nohup sleep 301 >/dev/null 2>&1 & echo started; sleep 302') });
    await push({
      type: 'FUNCTION_CALL_REQUEST_AGENT',
      payload: { requestId: 'reg', agentId: 'ag-1', functionName: 'preview_register_port', args: { port: site.address().port } },
    });
    await waitFor(async () => (await b.control('bridge/received')).messages.some((m) => m.payload?.requestId === 'reg'), 15000, () => bridge.stderr);
    await push({ type: 'preview:http_request', payload: { requestId: 'held', port: site.address().port, method: 'GET', path: '/' } });
    await push({
      type: 'FUNCTION_CALL_REQUEST_AGENT',
      payload: { requestId: 'scan', agentId: 'ag-1', functionName: 'scan_tools', args: { entries: probeLine('hangtool', 'hangtool --version') } },
    });
    const running = (cmd) => descendants(bridge.child.pid).some((p) => p.cmd === cmd);
    await waitFor(
      () => held > 0 && ['sleep 301', 'sleep 302', 'sleep 303'].every(running) && descendants(bridge.child.pid).filter((p) => p.cmd.includes('__job')).length === 2,
      20000,
      () => `${describe(descendants(bridge.child.pid))}\n${bridge.stderr}`,
    );
    // The run's shell and the spare one, which the agent starts on its first ticks.
    const shells = () => descendants(bridge.child.pid).filter((p) => p.ppid === bridge.child.pid && !p.cmd.startsWith(EXE));
    await waitFor(() => shells().length === 2, 10000, () => describe(descendants(bridge.child.pid)));
    return { bridge, close };
  } catch (e) {
    await close();
    throw e;
  }
}

for (const [i, signal, exit] of [
  [41, 'SIGTERM', { code: 1, signal: null }],
  [42, 'SIGINT', { code: 1, signal: null }],
  [43, 'SIGKILL', { code: null, signal: 'SIGKILL' }],
]) {
  test(`an agent ended by ${signal} leaves nothing it started running`, async () => {
    const { bridge, close } = await busyAgent(i);
    try {
      const made = madeBy(bridge.child.pid);
      bridge.child.kill(signal);
      const ended = await Promise.race([bridge.exit, new Promise((r) => setTimeout(() => r('still running'), 20000))]);
      assert.deepEqual(ended, exit, bridge.stderr);
      await waitFor(() => leftOf(made).length === 0, 15000, () => `left running:\n${describe(leftOf(made))}`);
      if (exit.code === 1) assert.doesNotMatch(bridge.stderr, /Connection failed|Reconnecting/);
    } finally {
      await close();
    }
  });
}

test('an agent stopped while a silent server holds its connection attempt exits 1', async () => {
  const held = [];
  const silent = net.createServer((socket) => held.push(socket));
  await new Promise((r) => silent.listen(0, '127.0.0.1', r));
  const home = makeHome();
  writeCredentials(home, { ...device(44), publicKey: '00'.repeat(32) });
  const bridge = startBridge(home, silent.address().port);
  try {
    await waitFor(() => held.length > 0, 15000, () => bridge.stderr);
    bridge.child.kill('SIGTERM');
    assert.deepEqual(await bridge.exit, { code: 1, signal: null });
    assert.doesNotMatch(bridge.stderr, /Connection failed|Reconnecting/);
  } finally {
    await bridge.stop();
    for (const s of held) s.destroy();
    silent.close();
    fs.rmSync(home, { recursive: true, force: true });
  }
});
