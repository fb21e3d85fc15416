// The preview relay, the tool probe and the cloud SSH messages end to end: the real agent
// against the stand-in backend, relaying to a local HTTP server and probing fake tools.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';

let b;
let bridge;
let site;
let sitePort;
let home;
const BIG = Buffer.alloc(3 * 1000 * 1000, 0);
for (let i = 0; i < BIG.length; i++) BIG[i] = (i * 7) & 0xff;

before(async () => {
  site = http.createServer((req, res) => {
    if (req.url === '/hang') {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.write('partial');
      return; // never ends
    }
    const send = () => {
      if (req.url === '/big') {
        res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': BIG.length });
        res.end(BIG);
        return;
      }
      res.setHeader('Set-Cookie', ['a=1', 'b=2; Path=/']);
      res.writeHead(201, { 'Content-Type': 'text/plain', 'X-Seen-Host': req.headers.host });
      res.end(`${req.method} ${req.url}`);
    };
    if (req.url === '/slow') setTimeout(send, 600);
    else send();
  });
  await new Promise((r) => site.listen(0, '127.0.0.1', r));
  sitePort = site.address().port;

  const d = device(7);
  b = await backend({ devices: [d] });
  home = makeHome();
  writeCredentials(home, { ...d, publicKey: b.publicKey });
  const bin = path.join(home, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'faketool'), '#!/bin/sh\necho "faketool 4.5.6"\n', { mode: 0o755 });
  bridge = startBridge(home, b.port, [], { PATH: `${bin}:${process.env.PATH}`, BRIDGE_SHELL: '/bin/sh' });
  await waitFor(async () => (await b.control('bridge/received')).messages.some((m) => m.type === 'identity'), 15000, () => bridge.stderr);
});

after(async () => {
  await bridge?.stop();
  await b?.close();
  site?.closeAllConnections?.();
  site?.close();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

const push = (message) => b.control('bridge/push', { message });
const received = async () => (await b.control('bridge/received')).messages;

async function functionCall(requestId, functionName, args) {
  await push({ type: 'FUNCTION_CALL_REQUEST_AGENT', payload: { requestId, agentId: 'ag-1', functionName, args } });
  let answer;
  await waitFor(async () => {
    answer = (await received()).find((m) => m.type === 'FUNCTION_CALL_RESULT_AGENT' && m.payload.requestId === requestId);
    return answer;
  }, 30000, () => bridge.stderr);
  return answer.payload;
}

async function previewAnswer(requestId, ms = 30000) {
  let chunks = [];
  await waitFor(async () => {
    chunks = (await received()).filter((m) => m.type === 'preview:http_response_chunk' && m.payload.requestId === requestId);
    return chunks.some((c) => c.payload.done);
  }, ms, () => bridge.stderr);
  chunks.sort((x, y) => x.payload.seq - y.payload.seq);
  const body = Buffer.concat(chunks.slice(1).map((c) => Buffer.from(c.payload.bodyB64, 'base64')));
  return { head: chunks[0].payload, chunks, body };
}

const request = (requestId, path, extra = {}) =>
  push({ type: 'preview:http_request', payload: { requestId, port: sitePort, method: 'GET', path, ...extra } });

test('a port is registered only when something listens on it', async () => {
  const refused = await functionCall('reg-0', 'preview_register_port', { port: 1 });
  assert.equal(refused.success, false);
  assert.equal(refused.error, 'Nothing is listening on 127.0.0.1:1');
  const bad = await functionCall('reg-1', 'preview_register_port', { port: 70000 });
  assert.equal(bad.error, 'preview_register_port requires args.port (1-65535)');

  await request('before-registration', '/');
  const early = await previewAnswer('before-registration');
  assert.equal(early.head.error, `Port ${sitePort} is not registered for preview on this device`);

  const ok = await functionCall('reg-2', 'preview_register_port', { port: sitePort });
  assert.equal(ok.success, true);
  assert.deepEqual(ok.result, { port: sitePort, registered: true });
  assert.equal(ok.agentId, 'ag-1');
});

test('a request is relayed with its head, cookies and body', async () => {
  await request('r-small', '/x?y=1', { method: 'POST', headers: { Host: 'evil', 'X-A': '1' }, bodyB64: Buffer.from('hi').toString('base64') });
  const small = await previewAnswer('r-small');
  assert.equal(small.head.status, 201);
  assert.equal(small.head.headers['X-Seen-Host'] ?? small.head.headers['x-seen-host'], `127.0.0.1:${sitePort}`);
  assert.deepEqual(small.head.setCookie, ['a=1', 'b=2; Path=/']);
  assert.equal(small.body.toString(), 'POST /x?y=1');

  await request('r-big', '/big');
  const big = await previewAnswer('r-big');
  assert.equal(big.chunks.length, 1 + Math.ceil(BIG.length / 32768));
  assert.ok(big.body.equals(BIG));
});

test('eight concurrent requests run and a ninth is refused', async () => {
  const ids = [...Array(9).keys()].map((i) => `c-${i}`);
  for (const id of ids) await request(id, '/slow');
  const answers = await Promise.all(ids.map((id) => previewAnswer(id)));
  const refused = answers.filter((a) => a.head.error);
  assert.equal(refused.length, 1);
  assert.equal(refused[0].head.error, 'preview: too many concurrent requests');
  for (const a of answers.filter((x) => !x.head.error)) assert.equal(a.body.toString(), 'GET /slow');
});

test('a server that never closes ends in a time-out after 20 seconds', async () => {
  const start = Date.now();
  await request('r-hang', '/hang');
  const hang = await previewAnswer('r-hang', 40000);
  assert.equal(hang.head.error, 'preview: local server read failed or timed out');
  assert.ok(Date.now() - start >= 19000);
});

test('scan_tools answers with the probe result, one at a time', async () => {
  const line = (name, version) => `${name}\t${Buffer.from(version).toString('base64')}\t\n`;
  const result = await functionCall('scan-1', 'scan_tools', { entries: line('faketool', 'faketool --version') + line('nothere', 'nothere --version') });
  assert.equal(result.success, true);
  assert.deepEqual(result.result, { faketool: { installed: true, version: 'faketool 4.5.6' }, nothere: { installed: false } });
  await bridge.waitFor(/✓ Probed CLI tools: 1 installed, 0\/0 authenticated \(of tools with auth\)/);
  const missing = await functionCall('scan-2', 'scan_tools', {});
  assert.equal(missing.error, 'scan_tools requires args.entries');
  // A result that cannot fit one frame fails the probe; the call is still answered.
  const many = [...Array(900).keys()].map((i) => `t${String(i).padStart(61, '0')}\t\t\n`).join('');
  const tooBig = await functionCall('scan-3', 'scan_tools', { entries: many });
  assert.equal(tooBig.success, false);
  assert.equal(tooBig.error, 'scan_tools failed (worker exited without finishing its result)');
  await bridge.waitFor(/CLI tool probe failed: worker exited without finishing its result/);
});

test('cloud SSH messages are recognised and ignored on this platform', async () => {
  await push({ type: 'cloud_ssh_offer' });
  await push({ type: 'cloud_ssh_config', cloudDeviceId: '0f8fad5b-d9cb-469f-a165-70867728950e', host: 'h', port: 22, user: 'workspace', hostKey: 'x' });
  await bridge.waitFor(/cloud-ssh: ignoring offer \(not enabled on this bridge\)/);
  await bridge.waitFor(/cloud-ssh: ignoring config \(not enabled on this bridge\)/);
  assert.equal((await received()).filter((m) => m.type === 'cloud_ssh_ready').length, 0);
});
