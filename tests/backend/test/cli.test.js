// The stand-in started as a program: by hand it lives until stopped, whatever its standard input
// does; a test that asks for --exit-with-stdin gets a stand-in that ends with that input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const server = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'server.js');

function start(args) {
  const child = spawn(process.execPath, [server, ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((r) => child.once('exit', (code) => r(code)));
  const ready = new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /READY (\{.*\})\n/.exec(out);
      if (m) resolve(JSON.parse(m[1]));
    });
    exited.then((code) => reject(new Error(`the stand-in ended with ${code} before READY`)));
  });
  return { child, ready, exited };
}

const answers = async (port) => (await fetch(`http://127.0.0.1:${port}/__control/state`, { method: 'POST' })).ok;
function within(p, ms, what) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms`)), ms)));
  return Promise.race([p, late]).finally(() => clearTimeout(timer));
}

test('by hand, a closed standard input leaves it running until it is stopped', async () => {
  const s = start([]);
  const { port } = await within(s.ready, 30_000, 'READY');
  s.child.stdin.end();
  // Nothing to wait for but time: a stand-in that followed its input ends within milliseconds
  // of it closing, so it still answering a second later shows it did not.
  await new Promise((r) => setTimeout(r, 1000));
  assert.ok(await answers(port).catch(() => false), 'the stand-in ended with its input');
  assert.equal(s.child.exitCode, null);
  s.child.kill('SIGTERM');
  assert.equal(await within(s.exited, 30_000, 'exit after SIGTERM'), 0);
});

test('--exit-with-stdin ends it when its standard input closes', async () => {
  const s = start(['--exit-with-stdin']);
  const { port } = await within(s.ready, 30_000, 'READY');
  assert.ok(await answers(port));
  s.child.stdin.end();
  assert.equal(await within(s.exited, 30_000, 'exit after the input closed'), 0);
});

test('--lifetime ends it after that many seconds', async () => {
  const s = start(['--lifetime', '1']);
  await within(s.ready, 30_000, 'READY');
  assert.equal(await within(s.exited, 30_000, 'exit after its lifetime'), 0);
});
