// Agent connection figures against the stand-in backend on loopback: the time from start to
// "Authenticated" (target under 20 ms) beside the stand-in's own share of it (the time its
// event handlers of the agent's socket ran: the Noise handshake's responder, the auth frame's
// check and the first frame back), and the resident memory while connected and idle
// (target under 8 MiB).  node bench/bridge_connect.js [path/to/quellmoth] [runs]
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
process.env.QUELLMOTH_EXE ||= process.argv[2] || path.join(here, '../build/bin/quellmoth');
const { backend, device, makeHome, writeCredentials, startBridge } = await import(
  path.join(here, '../tests/e2e/bridge/harness.js')
);

// The stand-in's sockets are the only WebSocket objects of this process.
const { WebSocket } = createRequire(path.join(here, '../tests/backend/package.json'))('ws');
let standIn = 0n;
const emit = WebSocket.prototype.emit;
WebSocket.prototype.emit = function (...args) {
  const t0 = process.hrtime.bigint();
  try {
    return emit.apply(this, args);
  } finally {
    standIn += process.hrtime.bigint() - t0;
  }
};

const runs = Number(process.argv[3] || 20);
const dev = device(1);
const b = await backend({ devices: [dev] });
const times = [];
const shares = [];
const homes = [];
let rss = 0;
for (let i = 0; i < runs; i++) {
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const start = process.hrtime.bigint();
  standIn = 0n;
  // BRIDGE_SPARES=0 leaves out the spare pool's cold-start measurement, to see the agent alone.
  const p = startBridge(home, b.port, [], process.env.BRIDGE_SPARES ? { BRIDGE_SPARES: process.env.BRIDGE_SPARES } : {});
  // The time the line arrives, not the time the harness's 25 ms poll next looks at it: the
  // poll alone put every start at 25 or 50 ms.
  const seen = new Promise((resolve) => {
    const check = () => /✓ Authenticated/.test(p.stderr) && resolve(process.hrtime.bigint());
    p.child.stderr.on('data', check); // after the harness's own listener has kept the text
  });
  await p.waitFor(/✓ Authenticated/);
  times.push(Number((await seen) - start) / 1e6);
  shares.push(Number(standIn) / 1e6);
  if (i === runs - 1) {
    await new Promise((r) => setTimeout(r, 2000));
    const status = fs.readFileSync(`/proc/${p.child.pid}/status`, 'utf8');
    rss = Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]);
  }
  await p.stop();
  homes.push(home);
}
// Spare shells may still be writing their history as they end: remove the homes last.
await new Promise((r) => setTimeout(r, 500));
for (const home of homes) {
  try {
    fs.rmSync(home, { recursive: true, force: true });
  } catch {}
}
await b.close();
const at = (v, q) => [...v].sort((x, y) => x - y)[Math.min(v.length - 1, Math.floor(q * v.length))];
console.log(`start to Authenticated over ${runs} runs: median ${at(times, 0.5).toFixed(1)} ms, p90 ${at(times, 0.9).toFixed(1)} ms (target < 20 ms)`);
console.log(`  of which the stand-in's share: median ${at(shares, 0.5).toFixed(1)} ms, p90 ${at(shares, 0.9).toFixed(1)} ms`);
console.log(`resident memory connected and idle: ${(rss / 1024).toFixed(2)} MiB (target < 8 MiB)`);
