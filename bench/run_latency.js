// Run latency through the real agent against the stand-in backend: from the "run" message
// leaving the backend to its step_done arriving, as the median of 200 `true` runs without
// spare shells and with them (target: under 5 ms with a spare, under 12 ms without), beside
// the round trip of a ping over the same connection measured between the runs.
//   node bench/run_latency.js [path/to/quellmoth] [runs]
// bench_run_latency (run_latency.cpp) measures the same two paths on the shell layer alone.
// Through the agent every run also pays for what a spare cannot save: the wrapper's subshell
// (one fork) and the one-shot session's end, which on a machine with slow forks dominate.
import { execFileSync } from 'node:child_process';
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

// The frames the agent sends, as they arrive: resolves the waiter of the first match.
function watch(st) {
  let waiter = null;
  const push = st.received.push.bind(st.received);
  st.received.push = (m) => {
    if (waiter && waiter.match(m)) {
      waiter.resolve(process.hrtime.bigint());
      waiter = null;
    }
    return push(m);
  };
  return (match) => new Promise((resolve) => (waiter = { match, resolve }));
}

async function measure(spares) {
  const dev = device(1);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, b.port, [], { BRIDGE_SPARES: String(spares), BRIDGE_SHELL: '/bin/sh' });
  await p.waitFor(/✓ Authenticated/);
  await sleep(1000); // the pool fills one shell per loop turn
  const conn = [...b.state.bridge.conns].filter((c) => c.authed).pop();
  const next = watch(b.state.bridge);
  const times = [];
  const pings = [];
  for (let i = 0; i < runs; i++) {
    // The reference: a ping's round trip over the same connection, just before the run.
    let arrived = next((m) => m.type === 'pong' && m.requestId === `p${i}`);
    let start = process.hrtime.bigint();
    conn.send({ type: 'ping', requestId: `p${i}` });
    pings.push(Number((await arrived) - start) / 1e6);
    const blockId = `b${i}`;
    arrived = next((m) => m.type === 'step_done' && m.blockId === blockId);
    start = process.hrtime.bigint();
    conn.send({ type: 'run', blockId, cmdB64: Buffer.from('true').toString('base64') });
    times.push(Number((await arrived) - start) / 1e6);
    b.state.bridge.received.length = 0;
    await sleep(60); // lets the pool replace the adopted shell, as between real runs
  }
  const adopted = p.count('PTY adopted');
  await p.stop();
  await b.close();
  return { ms: median(times), ping: median(pings), adopted };
}

// The reference of the run without spares: one start of the same shell, running `true`, from
// fork to its exit, timed in C (bench/process_start.c), before and after the runs.
const build = path.resolve(path.dirname(process.env.QUELLMOTH_EXE), '..');
const shellStart = () =>
  Number(
    /median ([\d.]+) ms/.exec(
      execFileSync(path.join(build, 'bench/bench_process_start'), ['100', '/bin/sh', '-c', 'true'], { encoding: 'utf8' }),
    )[1],
  );
const shellBefore = shellStart();
const cold = await measure(0);
const shell = (shellBefore + shellStart()) / 2;
const warm = await measure(6);
const line = (r) => `${r.ms.toFixed(2)} ms (a ping's round trip: ${r.ping.toFixed(2)} ms; the run ${(r.ms / r.ping).toFixed(1)}x that)`;
console.log(`run latency through the agent, median of ${runs} \`true\` runs`);
console.log(`  without spares: ${line(cold)} (target: under 12 ms)`);
console.log(
  `  without spares against one shell start (\`/bin/sh -c true\`, fork to exit): ${cold.ms.toFixed(2)} ms = ${(cold.ms / shell).toFixed(1)}x ${shell.toFixed(2)} ms (target: within 2x)`,
);
console.log(`  with spares:    ${line(warm)}, ${warm.adopted} of ${runs} adopted (target: under 5 ms)`);
