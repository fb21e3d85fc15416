// Run latency through the real agent while local clients hold its discovery endpoint open:
// the median of `true` runs with no local connection, then with 16 idle ones (each connects,
// sends nothing and, once the agent drops it, connects again), in the same run against the
// stand-in backend. The endpoint is served from the agent's loop, so the ratio should stay
// near 1.
//   node bench/local_idle.js [path/to/quellmoth] [runs]
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
process.env.QUELLMOTH_EXE ||= process.argv[2] || path.join(here, '../build/bin/quellmoth');
const { backend, device, freePort, makeHome, writeCredentials, startBridge, waitFor } = await import(
  path.join(here, '../tests/e2e/bridge/harness.js')
);

const runs = Number(process.argv[3] || 60);
const IDLE = 16;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Keeps `count` idle connections open to the port, from a process of its own so that its
// reconnecting does not share the stand-in's event loop; it reports each connection the agent
// dropped on its standard output.
const HOLDER = `
const net = require('node:net');
const [port, count] = process.argv.slice(1).map(Number);
const one = () => {
  const s = net.connect(port, '127.0.0.1');
  s.on('error', () => {});
  s.on('close', () => { console.log('dropped'); setTimeout(one, 1); });
};
for (let i = 0; i < count; i++) one();
console.log('started');
`;

async function holdIdle(port, count) {
  const child = spawn(process.execPath, ['-e', HOLDER, String(port), String(count)], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  await waitFor(() => out.includes('started'), 10000, () => out);
  return {
    dropped: () => (out.match(/dropped/g) || []).length,
    stop: () => child.kill('SIGKILL'),
  };
}

const dev = device(1);
const b = await backend({ devices: [dev] });
const home = makeHome();
writeCredentials(home, { ...dev, publicKey: b.publicKey });
const localPort = await freePort();
const p = startBridge(home, b.port, [], { BRIDGE_SHELL: '/bin/sh', BRIDGE_LOCAL_PORT: String(localPort) });
await p.waitFor(/✓ Authenticated/);
const conn = [...b.state.bridge.conns].filter((c) => c.authed).pop();
let waiter = null;
const push = b.state.bridge.received.push.bind(b.state.bridge.received);
b.state.bridge.received.push = (m) => {
  if (waiter && waiter.match(m)) {
    waiter.resolve(process.hrtime.bigint());
    waiter = null;
  }
  return push(m);
};
const next = (match) => new Promise((resolve) => (waiter = { match, resolve }));

let n = 0;
async function measure() {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const blockId = `b${n++}`;
    const arrived = next((m) => m.type === 'step_done' && m.blockId === blockId);
    const start = process.hrtime.bigint();
    conn.send({ type: 'run', blockId, cmdB64: Buffer.from('true').toString('base64') });
    times.push(Number((await arrived) - start) / 1e6);
    b.state.bridge.received.length = 0;
  }
  return median(times);
}

await measure(); // warms the page cache and the backend's side
const none = await measure();
const idle = await holdIdle(localPort, IDLE);
const held = await measure();
const reconnects = idle.dropped();
idle.stop();
await p.stop();
await b.close();

console.log(`run latency through the agent, median of ${runs} \`true\` runs, no spares`);
console.log(`  no local connections: ${none.toFixed(2)} ms`);
console.log(
  `  ${IDLE} idle local connections: ${held.toFixed(2)} ms (${(held / none).toFixed(2)}x; ${reconnects} connections dropped by the agent and made again meanwhile)`,
);
