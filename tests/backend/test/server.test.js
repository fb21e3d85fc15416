import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startBackend } from '../server.js';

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
