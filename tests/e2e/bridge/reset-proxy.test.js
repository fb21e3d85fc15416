// The agent's reconnects through a TCP proxy that cuts its connections with resets, as a
// middlebox or a crashing load balancer does. The protocol has no acknowledgement, so a frame
// the proxy had taken is lost with it and a frame sent again may arrive twice: this test
// measures both (and prints the figures), and holds the agent to what it can promise: every
// frame arrives whole, and every run the backend saw start is seen to end, since each new
// connection gets the status of the runs that ended in the last minute again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';

const b64 = (s) => Buffer.from(s).toString('base64');
const RUN_TYPES = new Set(['run_started', 'output', 'step_done', 'step_awaiting_input', 'exit']);

// A small seeded generator, so that a failing schedule of resets can be run again.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// Forwards every connection to `port`; reset() cuts all of them with a TCP reset on both sides.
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
  return {
    port: server.address().port,
    reset() {
      const n = pairs.size;
      for (const { client, upstream } of [...pairs]) {
        client.resetAndDestroy();
        upstream.resetAndDestroy();
      }
      pairs.clear();
      return n;
    },
    close: () => new Promise((r) => server.close(r)),
  };
}

const outputOf = (frames, blockId) =>
  Buffer.concat(frames.filter((f) => f.type === 'output' && f.blockId === blockId).map((f) => Buffer.from(f.data, 'base64'))).toString();

test('through a proxy that resets connections, every frame arrives whole and every started run is seen to end', async () => {
  const seed = Number(process.env.RESET_SEED || Date.now() % 100000);
  console.log(`reset schedule seed ${seed} (RESET_SEED=${seed} repeats it)`);
  const random = rng(seed);
  const dev = device(81);
  const b = await backend({ devices: [dev] });
  const proxy = await resettingProxy(b.port);
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, proxy.port);
  const got = [];
  const unreadable = [];
  const collect = async () => {
    const { messages } = await b.control('bridge/received', { clear: true });
    for (const m of messages) {
      if (m.unparsed !== undefined) unreadable.push(m.unparsed);
      else if (RUN_TYPES.has(m.type)) got.push(m);
    }
    return got;
  };
  const push = async (message) => {
    // A push while no agent is connected waits for the next connection.
    await waitFor(async () => {
      try {
        await b.control('bridge/push', { message });
        return true;
      } catch {
        return false;
      }
    }, 30000, () => p.stderr);
  };
  let resets = 0;
  let cutting = true;
  const cutter = (async () => {
    while (cutting) {
      await new Promise((r) => setTimeout(r, 150 + random() * 500));
      if (cutting && proxy.reset() > 0) resets++;
    }
  })();
  try {
    await p.waitFor(/✓ Authenticated/, 20000);
    const LINES = 100000;
    const long = `seq 1 ${LINES} | while IFS= read -r l; do printf "%s\\n" "$l"; case $l in *000) sleep 0.02;; esac; done`;
    await push({ type: 'run', blockId: 'seq', cmdB64: b64(long), output: 'raw' });
    const RUNS = 150;
    for (let i = 0; i < RUNS; i++) {
      await push({ type: 'run', blockId: `blk-${i}`, cmdB64: b64(`sleep 0.05; echo run-${i}`) });
      await new Promise((r) => setTimeout(r, 40));
      if (i % 20 === 0) await collect();
    }
    // The long run goes on for a while under the resets, then they stop.
    await waitFor(async () => (await collect()).some((f) => f.type === 'step_done' && f.blockId === 'seq') || resets >= 60, 120000, () => p.stderr.slice(-3000));
    cutting = false;
    await cutter;
    const started = () => new Set(got.filter((f) => f.type === 'run_started').map((f) => f.blockId));
    const ended = () => new Set(got.filter((f) => f.type === 'step_done').map((f) => f.blockId));
    const open = () => [...started()].filter((id) => !ended().has(id));
    // Once the connection holds, the runs the backend saw start are all seen to end; the long
    // run's shell loop takes minutes on a loaded machine.
    await waitFor(async () => {
      await collect();
      return open().length === 0 && ended().has('seq');
    }, 180000, () => `open: ${open().join(' ')}\n${p.stderr.slice(-3000)}`);

    // What the protocol cannot promise, measured.
    const lines = outputOf(got, 'seq').split('\r\n');
    lines.pop();
    const seen = new Map();
    let spliced = 0;
    for (const l of lines) {
      if (!/^\d+$/.test(l) || Number(l) < 1 || Number(l) > LINES) spliced++;
      else seen.set(l, (seen.get(l) || 0) + 1);
    }
    let lost = 0;
    let repeated = 0;
    for (let i = 1; i <= LINES; i++) {
      const n = seen.get(String(i)) || 0;
      if (n === 0) lost++;
      else repeated += n - 1;
    }
    const runsPushedLost = RUNS - [...started()].filter((id) => id.startsWith('blk-')).length;
    let runOutputLost = 0;
    let runOutputRepeated = 0;
    for (let i = 0; i < RUNS; i++) {
      if (!started().has(`blk-${i}`)) continue;
      const out = outputOf(got, `blk-${i}`);
      const copies = out.split(`run-${i}\r\n`).length - 1;
      if (copies === 0) runOutputLost++;
      runOutputRepeated += Math.max(0, copies - 1);
    }
    const statusRepeats = got.filter((f) => f.type === 'step_done').length - ended().size;
    console.log(
      `${resets} resets: long output ${lines.length} lines received of ${LINES}: ${lost} lost, ${repeated} repeated, ${spliced} spliced; ` +
        `${RUNS} short runs: ${runsPushedLost} run messages lost on the way to the agent, ` +
        `${runOutputLost} outputs lost, ${runOutputRepeated} repeated; ${statusRepeats} step_done frames were repeats`,
    );
    assert.deepEqual(unreadable, [], 'every frame is one JSON object');
    assert.equal((await b.control('bridge/info')).noiseFailures, 0, 'every frame arrived whole and decrypted');
    assert.ok(resets >= 10, `only ${resets} resets`);
    // Each status frame is the same frame every time it arrives: the backend keys them.
    for (const id of ended()) {
      const done = got.filter((f) => f.type === 'step_done' && f.blockId === id);
      assert.ok(done.every((f) => JSON.stringify(f) === JSON.stringify(done[0])), id);
    }
  } finally {
    cutting = false;
    await cutter;
    await p.stop();
    await proxy.close();
    await b.close();
  }
});
