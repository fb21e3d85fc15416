// Run latency through the real agent against the stand-in backend: from the "run" message
// leaving the backend to its step_done arriving, as the median of 200 `true` runs without
// spare shells and with them (target: under 5 ms with a spare).
//   node bench/run_latency.js [path/to/quellmoth] [runs]
// bench_run_latency (run_latency.cpp) measures the same two paths on the shell layer alone.
// Through the agent every run also pays for what a spare cannot save: the wrapper's subshell
// (one fork) and the one-shot session's end, which on a machine with slow forks dominate.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
process.env.QUELLMOTH_EXE ||= process.argv[2] || path.join(here, '../build/bin/quellmoth');
const { backend, device, makeHome, writeCredentials, startBridge } = await import(
  path.join(here, '../tests/e2e/bridge/harness.js')
);

const runs = Number(process.argv[3] || 200);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function measure(spares) {
  const dev = device(1);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, b.port, [], { BRIDGE_SPARES: String(spares), BRIDGE_SHELL: '/bin/sh' });
  await p.waitFor(/✓ Authenticated/);
  await sleep(1000); // the pool fills one shell per loop turn
  const received = b.state.bridge.received;
  const times = [];
  for (let i = 0; i < runs; i++) {
    const blockId = `b${i}`;
    const start = process.hrtime.bigint();
    await b.control('bridge/push', { message: { type: 'run', blockId, cmdB64: Buffer.from('true').toString('base64') } });
    while (!received.some((m) => m.type === 'step_done' && m.blockId === blockId)) {
      await new Promise((r) => setImmediate(r));
    }
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    received.length = 0;
    await sleep(60); // lets the pool replace the adopted shell, as between real runs
  }
  const adopted = p.count('PTY adopted');
  await p.stop();
  await b.close();
  return { ms: median(times), adopted };
}

const cold = await measure(0);
const warm = await measure(6);
console.log(`run latency through the agent, median of ${runs} \`true\` runs`);
console.log(`  without spares: ${cold.ms.toFixed(2)} ms`);
console.log(`  with spares:    ${warm.ms.toFixed(2)} ms (${warm.adopted} of ${runs} adopted; target: under 5 ms)`);
