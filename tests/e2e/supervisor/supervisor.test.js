// The application's bridge supervisor driving the real agent: it starts "quellmoth bridge
// login --token T --host 127.0.0.1", the agent enrols against the stand-in, connects, and its
// "Authenticated" line arrives as a "bridge-output" event; a kill ends it with "bridge-exit".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';
import { exe, home, standin } from '../bridge/agent.js';
import { waitFor } from '../bridge/harness.js';
import { descendants, describe, leftOf, madeBy } from '../bridge/procs.js';

const driver = process.env.QUELLMOTH_SUPERVISOR_DRIVER;

test('the supervisor starts, watches and stops the real agent', { skip: !driver && 'no supervisor driver in this build' }, async () => {
  const b = await standin();
  const h = home();
  try {
    const { token } = await b.control('cli/token');
    const child = spawn(driver, [exe, 'login', '--token', token, '--host', '127.0.0.1', '--port', String(b.rpcPort)], {
      // One spare shell: something of the agent's own for the kill to end as well.
      env: { ...h.env, BRIDGE_PORT: String(b.port), BRIDGE_SPARES: '1' },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    let log = '';
    child.stderr.on('data', (d) => (log += d));
    const events = [];
    const waiters = [];
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      events.push(JSON.parse(line));
      for (const w of [...waiters]) if (w.pred(events[events.length - 1])) w.resolve(events[events.length - 1]);
    });
    const next = (pred, what) =>
      new Promise((resolve, reject) => {
        const found = events.find(pred);
        if (found) return resolve(found);
        const timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}; log:\n${log}\nevents:\n${events.map((e) => JSON.stringify(e)).join('\n')}`)), 30000);
        waiters.push({ pred, resolve: (v) => (clearTimeout(timer), resolve(v)) });
      });

    assert.deepEqual(await next((e) => 'spawned' in e || 'spawnError' in e, 'the spawn'), { spawned: 1 });
    const auth = await next((e) => e.event === 'bridge-output' && e.payload.line.includes('Authenticated'), '"Authenticated"');
    assert.deepEqual(Object.keys(auth.payload), ['generation', 'line']);
    assert.equal(auth.payload.generation, 1);
    // The token reached the agent (it enrolled) without ever being on its command line, which
    // any local user can read; the words the web UI gave are all still there.
    const pid = Number(/bridge daemon spawned \(gen 1, pid (\d+)\)/.exec(log)[1]);
    const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0');
    assert.ok(!cmdline.join(' ').includes(token), JSON.stringify(cmdline));
    assert.deepEqual(cmdline.slice(1, 5), ['bridge', 'login', '--token', '']);
    assert.ok(!fs.readFileSync(`/proc/${pid}/environ`, 'latin1').includes(token), 'token left in the environment block');

    const shell = () => descendants(pid).some((p) => p.ppid === pid && !p.cmd.startsWith(exe));
    await waitFor(shell, 15000, () => describe(descendants(pid)));
    const made = madeBy(pid);

    child.stdin.write('kill\n');
    const exit = await next((e) => e.event === 'bridge-exit', 'bridge-exit');
    assert.deepEqual(exit.payload, { generation: 1, code: 1 });
    await waitFor(() => leftOf(made).length === 0, 15000, () => `left running:\n${describe(leftOf(made))}`);
    const exitAt = events.indexOf(exit);
    assert.ok(events.slice(exitAt + 1).every((e) => e.event !== 'bridge-output'), 'output after the exit');
    // The token never reaches the log; the other arguments do.
    assert.match(log, /bridge daemon spawned \(gen 1, pid \d+\): bridge login --token <masked> --host 127\.0\.0\.1 --port \d+/);
    assert.ok(!log.includes(token));
    child.stdin.end();
    await new Promise((r) => child.on('close', r));
  } finally {
    await h.cleanup();
    await b.close();
  }
});
