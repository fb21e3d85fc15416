// The agent's loop under a burst of runs, through the real agent against the stand-in backend:
// 256 runs (`sleep 0.5`, a shell started for each) arrive at once while the backend pings every
// 10 ms; prints how late the pongs came while the runs started, ran and ended, beside the pongs
// of the same agent when idle and beside one fork and exec of a trivial program measured in the
// same run (target: every pong within 50 ms, and within 3x that process start). Beside them: how
// long the agent's single thread ran during the burst and how long it was runnable but waited
// for a CPU (its /proc schedstat): a late pong is work of the loop only where the first is large.
//   node bench/run_burst.js [path/to/quellmoth] [runs] [spares]
import { execFileSync } from 'node:child_process';
import { readFileSync, readlinkSync, realpathSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
process.env.QUELLMOTH_EXE ||= process.argv[2] || path.join(here, '../build/bin/quellmoth');
const { backend, device, makeHome, writeCredentials, startBridge } = await import(
  path.join(here, '../tests/e2e/bridge/harness.js')
);

const runs = Number(process.argv[3] || 256);
const spares = Number(process.argv[4] || 0);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const now = () => Number(process.hrtime.bigint()) / 1e6;
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];

// One fork, exec and wait of a trivial C program, timed in C (bench/process_start.c).
const build = path.resolve(path.dirname(process.env.QUELLMOTH_EXE), '..');
const processStart = () =>
  Number(
    /median ([\d.]+) ms/.exec(
      execFileSync(path.join(build, 'bench/bench_process_start'), ['100', path.join(build, 'bench/bench_trivial')], {
        encoding: 'utf8',
      }),
    )[1],
  );
const startBefore = processStart();

const dev = device(1);
const b = await backend({ devices: [dev] });
const home = makeHome();
writeCredentials(home, { ...dev, publicKey: b.publicKey });
const p = startBridge(home, b.port, [], { BRIDGE_SPARES: String(spares), BRIDGE_MAX_SESSIONS: String(runs) });
await p.waitFor(/✓ Authenticated/);
await sleep(1000);
const conn = [...b.state.bridge.conns].filter((c) => c.authed).pop();
const st = b.state.bridge;

// Every frame the agent sends is stamped on arrival.
const sentPing = new Map();
const pongs = []; // [sent at, delay]
let stepDone = 0;
let lastDone = 0;
const push = st.received.push.bind(st.received);
st.received.push = (m) => {
  if (m.type === 'pong' && sentPing.has(m.requestId)) pongs.push([sentPing.get(m.requestId), now() - sentPing.get(m.requestId)]);
  if (m.type === 'step_done') {
    stepDone++;
    lastDone = now();
  }
  return push(m);
};
let pingNo = 0;
const ping = () => {
  const id = `p${pingNo++}`;
  sentPing.set(id, now());
  conn.send({ type: 'ping', requestId: id });
};

// Idle reference.
for (let i = 0; i < 50; i++) {
  ping();
  await sleep(10);
}
await sleep(100);
const idle = pongs.splice(0).map(([, d]) => d);

// The agent's time on a CPU and its time runnable but waiting for one, in ms.
const schedstat = (pid = p.child.pid) => {
  const [ran, waited] = readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ').map(Number);
  return { ran: ran / 1e6, waited: waited / 1e6 };
};
// The same of the agent's children that run its own executable (the prompt probe's), summed;
// the shells run others.
const exe = realpathSync(process.env.QUELLMOTH_EXE);
const helpers = () => {
  const sum = { ran: 0, waited: 0 };
  for (const c of readFileSync(`/proc/${p.child.pid}/task/${p.child.pid}/children`, 'utf8').split(' ').filter(Boolean)) {
    try {
      if (readlinkSync(`/proc/${c}/exe`) !== exe) continue;
      const s = schedstat(c);
      sum.ran += s.ran;
      sum.waited += s.waited;
    } catch {}
  }
  return sum;
};
const helpers0 = helpers();
const sched0 = schedstat();
const t0 = now();
const pinger = setInterval(ping, 10);
for (let i = 0; i < runs; i++) conn.send({ type: 'run', blockId: `b${i}`, cmdB64: Buffer.from('sleep 0.5').toString('base64') });
while (stepDone < runs && now() - t0 < 60000) await sleep(5);
await sleep(300);
clearInterval(pinger);
const sched1 = schedstat();
const helpers1 = helpers();
const burstMs = now() - t0;
await sleep(200);
const during = pongs.map(([, d]) => d);
const starting = pongs.filter(([at]) => at - t0 < 450).map(([, d]) => d);
const ending = pongs.filter(([at]) => at - t0 >= 450).map(([, d]) => d);
const lost = pingNo - 50 - pongs.length;
await p.stop();
await b.close();
// Measured before and after the burst: the machine's load changes while it runs.
const start = (startBefore + processStart()) / 2;

const f = (v) => !v.length ? 'no pongs' : `median ${pct(v, 0.5).toFixed(1)} ms, p99 ${pct(v, 0.99).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms`;
console.log(`pong delay, agent idle (${idle.length} pings): ${f(idle)}`);
console.log(`pong delay while ${runs} runs start (${starting.length} pings): ${f(starting)}`);
console.log(`pong delay while they run and end (${ending.length} pings): ${f(ending)}`);
const worst = Math.max(...during);
console.log(`reference: one fork and exec of a trivial program ${start.toFixed(2)} ms (median of 100, before and after the burst)`);
console.log(
  `all: max ${worst.toFixed(1)} ms = ${(worst / pct(idle, 0.5)).toFixed(0)}x the idle median, ${(worst / start).toFixed(1)}x one process start; ${lost} pings unanswered (target: every pong within 50 ms and within 3x one process start)`,
);
console.log(
  `the agent during the burst (${burstMs.toFixed(0)} ms): ${(sched1.ran - sched0.ran).toFixed(0)} ms on a CPU, ${(sched1.waited - sched0.waited).toFixed(0)} ms runnable and waiting for one`,
);
console.log(
  `its helper children running the agent's executable: ${(helpers1.ran - helpers0.ran).toFixed(0)} ms on a CPU, ${(helpers1.waited - helpers0.waited).toFixed(0)} ms waiting for one`,
);
console.log(`${stepDone} of ${runs} step_done, the last ${(lastDone - t0).toFixed(0)} ms after the burst (${spares} spares)`);
