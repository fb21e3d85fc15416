// How many times slower than a quiet machine this one runs the tests, which every wait for the
// product is multiplied by: QUELLMOTH_TEST_SLOWDOWN when set (scripts/test measures it once,
// before its own tests load the machine), else the load average over the processors this
// process may run on; at least 1, at most 3.
import fs from 'node:fs';
import os from 'node:os';

export const MAX_SLOWDOWN = 3;

function measured() {
  const given = Number(process.env.QUELLMOTH_TEST_SLOWDOWN);
  if (given > 0) return given;
  try {
    const load = Number(fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0]);
    return load / os.availableParallelism();
  } catch {
    return 1;
  }
}

export const SLOWDOWN = Math.min(MAX_SLOWDOWN, Math.max(1, measured() || 1));

export const scaled = (ms) => Math.round(ms * SLOWDOWN);
