import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RPC_PORT_OFFSET, startBackend } from '../server.js';

test('controls answer and unknown paths are 404', async () => {
  const b = await startBackend({ lifetime: 30 });
  try {
    const r = await fetch(`http://127.0.0.1:${b.port}/__control/state`, { method: 'POST' });
    assert.equal(r.status, 200);
    const nf = await fetch(`http://127.0.0.1:${b.port}/nowhere`);
    assert.equal(nf.status, 404);
  } finally {
    await b.close();
  }
});

test('the CLI RPC listens 10100 above the HTTP port unless another port is asked for', async () => {
  // Several at once find free pairs of their own.
  const paired = await Promise.all([1, 2, 3, 4].map(() => startBackend({ lifetime: 30 })));
  try {
    for (const b of paired) assert.equal(b.rpcPort, b.port + RPC_PORT_OFFSET);
    assert.equal(new Set(paired.map((b) => b.port)).size, paired.length);
  } finally {
    for (const b of paired) await b.close();
  }
});
