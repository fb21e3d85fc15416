// The bridge command line as a user meets it: help, version, option errors, exit codes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { EXE, makeHome } from './harness.js';

const run = (args, env = {}) => {
  const home = makeHome();
  const r = spawnSync(EXE, ['bridge', ...args], { env: { PATH: process.env.PATH, HOME: home, ...env }, encoding: 'utf8' });
  return { code: r.status, out: r.stdout, err: r.stderr };
};

test('help and version', () => {
  for (const v of ['--version', '-v', 'version']) assert.deepEqual(run([v]), { code: 0, out: 'd1d7fa9\n', err: '' });
  const help = run(['--kill', '--help', '--bogus']);
  assert.equal(help.code, 0);
  const lines = help.out.split('\n');
  assert.equal(lines[0], 'quellmoth-bridge d1d7fa9 — Quellmoth bridge');
  assert.equal(lines[2], 'Usage: quellmoth-bridge [command] [options]');
  assert.equal(lines[4], '  (no args)             run the bridge (logs in on first run)');
  assert.ok(lines.includes('      --session-token T  authenticate --vantrel with a token instead of this'));
  assert.ok(lines.includes("                        device's credentials (env: QUELLMOTH_VANTREL_TOKEN)"));
  assert.ok(lines.includes('  -v, --version         print version'));
  assert.match(lines.at(-2), /^Docs: /);
});

test('option errors and refused starts exit with their codes', () => {
  const cases = [
    [['--versions'], 1, 'error: unknown option --versions\nUsage: quellmoth-bridge \n'],
    [['--p', '5'], 1, 'error: unknown option --p\nUsage: quellmoth-bridge \n'],
    [['--port'], 1, 'error: missing value for --port\nUsage: quellmoth-bridge \n'],
    [['-A', 'tok'], 2, 'error: --session-token requires --vantrel.\n'],
    [['--profile', 'bad name'], 2, "error: invalid profile name 'bad name' (allowed: A-Z a-z 0-9 . _ -)\n"],
  ];
  for (const [args, code, err] of cases) {
    const r = run(args);
    assert.equal(r.code, code, args.join(' '));
    assert.equal(r.err, err, args.join(' '));
    assert.equal(r.out, '');
  }
  const long = run(['--vantrel', '123e4567-e89b-12d3-a456-426614174000'], { QUELLMOTH_VANTREL_TOKEN: 'x'.repeat(256) });
  assert.equal(long.code, 2);
  assert.equal(long.err, 'error: QUELLMOTH_VANTREL_TOKEN is too long (max 255 bytes).\n');
  assert.equal(spawnSync(EXE, ['__job', '9']).status, 2);
});
