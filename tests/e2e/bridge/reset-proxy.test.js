// The agent's reconnects through a TCP proxy that cuts its connections with resets, as a
// middlebox or a crashing load balancer does, and one that goes half-open (takes bytes and
// answers nothing) before it resets. The agent keeps every frame until the server has read it
// and sends again what a broken connection may have lost; the backend puts the output back
// together by each frame's offset. Held to: no line lost, repeated or spliced, every step that
// started ends once, every frame arrives whole.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';

const b64 = (s) => Buffer.from(s).toString('base64');
const STATUS_TYPES = new Set(['run_started', 'step_done', 'step_awaiting_input', 'exit']);
// The raw output's volume (RESET_PROXY_LINES sets another).
const LINES = Number(process.env.RESET_PROXY_LINES || 3000000);
const SHORT_RUNS = 60;

// A small seeded generator, so that a failing schedule of resets can be run again.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// Forwards every connection to `port`; reset() cuts all of them with a TCP reset on both sides;
// halfOpen(ms) makes them take the agent's bytes into the void and answer nothing, then resets
// them after ms.
async function resettingProxy(port) {
  const pairs = new Set();
  const server = net.createServer((client) => {
    const upstream = net.connect(port, '127.0.0.1');
    const pair = { client, upstream };
    pairs.add(pair);
    const end = () => {
      pairs.delete(pair);
      client.destroy();
      upstream.destroy();
    };
    client.on('error', end).on('close', end);
    upstream.on('error', end).on('close', end);
    client.pipe(upstream);
    upstream.pipe(client);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const reset = () => {
    const n = pairs.size;
    for (const { client, upstream } of [...pairs]) {
      client.resetAndDestroy();
      upstream.resetAndDestroy();
    }
    pairs.clear();
    return n;
  };
  return {
    port: server.address().port,
    reset,
    async halfOpen(ms) {
      const held = [...pairs];
      for (const { client, upstream } of held) {
        client.unpipe(upstream);
        upstream.unpipe(client);
        upstream.pause();
        client.on('data', () => {});
        client.resume();
      }
      await new Promise((r) => setTimeout(r, ms));
      return reset();
    },
    close: () => new Promise((r) => server.close(r)),
  };
}

async function withAgent(n, fn) {
  const dev = device(n);
  const b = await backend({ devices: [dev] });
  const proxy = await resettingProxy(b.port);
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, proxy.port);
  const status = [];
  const unreadable = [];
  // The status frames as they arrived on the wire (repeats included); the output stays in the
  // stand-in, which puts it together.
  const collect = async () => {
    const { messages } = await b.control('bridge/received', { clear: true, omit: ['output'] });
    for (const m of messages) {
      if (m.unparsed !== undefined) unreadable.push(m.unparsed);
      else if (STATUS_TYPES.has(m.type)) status.push(m);
    }
    return status;
  };
  const push = (message) =>
    // A push while no agent is connected waits for the next connection.
    waitFor(async () => {
      try {
        await b.control('bridge/push', { message });
        return true;
      } catch {
        return false;
      }
    }, 30000, () => p.stderr.slice(-3000));
  try {
    await p.waitFor(/✓ Authenticated/, 20000);
    await fn({ b, p, proxy, push, collect, status, unreadable });
    assert.deepEqual(unreadable, [], 'every frame is one JSON object');
    assert.equal((await b.control('bridge/info')).noiseFailures, 0, 'every frame arrived whole and decrypted');
  } finally {
    await p.stop();
    await proxy.close();
    await b.close();
  }
}

// The raw run's lines as put back together: how many are missing, came again or are not a
// line of seq (two cut lines run together); the order is checked against the whole text.
function seqFigures(text, lines) {
  const got = text.split('\r\n');
  const last = got.pop();
  const seen = new Uint8Array(lines + 1);
  let repeated = 0;
  let spliced = last === '' ? 0 : 1;
  for (const l of got) {
    const n = /^[1-9][0-9]*$/.test(l) ? Number(l) : NaN;
    if (!(n >= 1 && n <= lines)) spliced++;
    else if (seen[n]) repeated++;
    else seen[n] = 1;
  }
  let lost = 0;
  for (let i = 1; i <= lines; i++) lost += seen[i] ? 0 : 1;
  return { received: got.length, lost, repeated, spliced };
}

const blockSessions = (status) => new Map(status.filter((f) => f.type === 'run_started').map((f) => [f.blockId, f.sessionId]));

// Every started step ended once in the transcript; the output of each block, by its session.
async function transcriptOf(b, status) {
  const { sessions } = await b.control('bridge/transcript', {});
  const byId = new Map(sessions.map((s) => [s.sessionId, s]));
  const output = (blockId) => {
    const s = byId.get(blockSessions(status).get(blockId));
    return s && s.blocks[blockId] ? Buffer.from(s.blocks[blockId], 'base64').toString() : '';
  };
  return { sessions, output };
}

test('through a proxy that resets connections, every output byte arrives once and every step ends once', async () => {
  const seed = Number(process.env.RESET_SEED || Date.now() % 100000);
  console.log(`reset schedule seed ${seed} (RESET_SEED=${seed} repeats it); ${LINES} lines`);
  const random = rng(seed);
  await withAgent(81, async ({ b, p, proxy, push, collect, status }) => {
    const started = Date.now();
    let resets = 0;
    let cutting = true;
    const cutter = (async () => {
      while (cutting) {
        await new Promise((r) => setTimeout(r, 150 + random() * 500));
        if (cutting && proxy.reset() > 0) resets++;
      }
    })();
    const ended = () => new Set(status.filter((f) => f.type === 'step_done').map((f) => f.blockId));
    try {
      await push({ type: 'run', blockId: 'seq', cmdB64: b64(`seq 1 ${LINES}`), output: 'raw' });
      for (let i = 0; i < SHORT_RUNS; i++) {
        await push({ type: 'run', blockId: `blk-${i}`, cmdB64: b64(`sleep 0.05; echo run-${i}`) });
        await new Promise((r) => setTimeout(r, 100));
        if (i % 10 === 0) await collect();
      }
      // The raw run goes on under the resets until it ends.
      await waitFor(async () => (await collect(), ended().has('seq')), 400000, () => p.stderr.slice(-3000));
    } finally {
      cutting = false;
      await cutter;
    }
    // A run message the backend pushed into a connection that was then cut never reached the
    // agent: the backend sends it again, as it would for a run that never started.
    await new Promise((r) => setTimeout(r, 500));
    await collect();
    const never = [...Array(SHORT_RUNS).keys()].filter((i) => !blockSessions(status).has(`blk-${i}`));
    for (const i of never) await push({ type: 'run', blockId: `blk-${i}`, cmdB64: b64(`sleep 0.05; echo run-${i}`) });
    const open = () => [...Array(SHORT_RUNS).keys()].map((i) => `blk-${i}`).filter((id) => !ended().has(id));
    await waitFor(async () => (await collect(), open().length === 0), 60000, () => `open: ${open().join(' ')}\n${p.stderr.slice(-3000)}`);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);

    const { sessions, output } = await transcriptOf(b, status);
    const seq = seqFigures(output('seq'), LINES);
    let shortLost = 0;
    let shortRepeated = 0;
    for (let i = 0; i < SHORT_RUNS; i++) {
      const copies = output(`blk-${i}`).split(`run-${i}\r\n`).length - 1;
      if (copies === 0) shortLost++;
      shortRepeated += Math.max(0, copies - 1);
    }
    const wireRepeats = sessions.reduce((n, s) => n + s.repeatedBytes, 0);
    const statusRepeats = sessions.reduce((n, s) => n + s.statusRepeats, 0);
    console.log(
      `${resets} resets in ${seconds} s: raw output ${seq.received} lines of ${LINES}: ${seq.lost} lost, ${seq.repeated} repeated, ${seq.spliced} spliced; ` +
        `${SHORT_RUNS} short runs (${never.length} run messages sent again): ${shortLost} outputs lost, ${shortRepeated} repeated; ` +
        `on the wire ${wireRepeats} output bytes and ${statusRepeats} status frames arrived twice`,
    );
    assert.deepEqual(seq, { received: LINES, lost: 0, repeated: 0, spliced: 0 });
    assert.equal(output('seq'), Array.from({ length: LINES }, (_, i) => `${i + 1}\r\n`).join(''));
    assert.equal(shortLost, 0);
    assert.equal(shortRepeated, 0);
    for (const s of sessions) {
      assert.deepEqual(s.gaps, [], `no hole in ${s.sessionId}`);
      assert.equal(s.withoutOffset, 0, 'every output frame has its offset');
      const kinds = s.status.map((f) => f.type);
      assert.equal(kinds.filter((k) => k === 'step_done').length, 1, `one step_done in ${s.sessionId}: ${kinds}`);
      assert.equal(kinds[0], 'run_started');
    }
    const done = status.filter((f) => f.type === 'step_done');
    assert.ok(done.every((f) => f.exitCode === 0 && f.truncated === false), 'every step ended by itself, nothing cut');
    assert.ok(resets >= 10, `only ${resets} resets`);
    // Only what was in flight at a reset is sent twice, never every step's end again.
    assert.ok(statusRepeats <= 4 * resets, `${statusRepeats} status repeats over ${resets} resets`);
  });
});

test('a half-open link that takes bytes for 5 s and then resets loses nothing', async () => {
  const lines = 1000000;
  const flag = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'half-open-')), 'go');
  // Most of the output is printed while the link is half-open.
  const cmd = `seq 1 100000; while [ ! -e '${flag}' ]; do sleep 0.02; done; seq 100001 ${lines}`;
  await withAgent(82, async ({ b, p, proxy, push, collect, status }) => {
    await push({ type: 'run', blockId: 'seq', cmdB64: b64(cmd), output: 'raw' });
    await waitFor(async () => (await collect()).some((f) => f.type === 'run_started'), 30000, () => p.stderr);
    const before = p.count('Authenticated');
    const cut = proxy.halfOpen(5000);
    fs.writeFileSync(flag, '');
    assert.ok((await cut) > 0, 'the link was cut');
    await waitFor(() => p.count('Authenticated') > before, 30000, () => p.stderr);
    await waitFor(async () => (await collect()).some((f) => f.type === 'step_done'), 120000, () => p.stderr.slice(-3000));
    const { output } = await transcriptOf(b, status);
    const seq = seqFigures(output('seq'), lines);
    console.log(`after a half-open link: ${seq.received} lines of ${lines}: ${seq.lost} lost, ${seq.repeated} repeated, ${seq.spliced} spliced`);
    assert.deepEqual(seq, { received: lines, lost: 0, repeated: 0, spliced: 0 });
    assert.equal(status.filter((f) => f.type === 'step_done')[0].truncated, false);
  });
});
