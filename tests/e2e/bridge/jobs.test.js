// The job worker entry of the real executable.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import { EXE } from './harness.js';

test('job worker entry: an unknown kind exits 2, the inherited marker exits 70', () => {
  const run = (args, env = {}) => {
    try {
      execFileSync(EXE, args, { env: { PATH: process.env.PATH, HOME: os.tmpdir(), ...env }, stdio: 'pipe' });
      return { code: 0, stderr: '' };
    } catch (e) {
      return { code: e.status, stderr: String(e.stderr) };
    }
  };
  assert.equal(run(['__job', '9']).code, 2);
  assert.equal(run(['__job', 'x']).code, 2);
  const guarded = run(['bridge', 'whoami'], { QUELLMOTH_JOB_WORKER: '1' });
  assert.equal(guarded.code, 70);
  assert.match(guarded.stderr, /\[jobs\] refusing to run: started as a worker but never dispatched on `__job`/);
});

