// The account subcommands against the stand-in backend's CLI RPC: device approval, enrolment
// with a token, whoami and logout, each with a home of its own.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { agent, home, run, standin } from './agent.js';
import { waitFor } from './harness.js';

const polls = async (b) => (await b.control('cli/info')).requests.filter((r) => r.type === 'cli.login.poll').length;
const profileObject = (text, name) => JSON.parse(text).sets[name];

// One stand-in and one home per test; `env` reaches the stand-in's RPC and WebSocket ports.
async function setup() {
  const b = await standin();
  const h = home();
  const env = { ...h.env, BRIDGE_PORT: String(b.port) };
  const rpc = ['--host', '127.0.0.1', '--port', String(b.rpcPort)];
  return {
    b,
    h,
    env,
    rpc,
    async done() {
      await h.cleanup();
      await b.close();
    },
  };
}

describe('login by device approval', { concurrency: true }, () => {
  test('pending, then approved: credentials saved for the user alone, then the bridge connects', async () => {
    const s = await setup();
    try {
      const a = agent(['login', ...s.rpc, '--device-name', 'desk "one"'], s.env);
      await a.until('Waiting for approval (expires in 10min)...');
      assert.match(a.stderr, /\x1b\[1m🔑 Open this URL to authorize:\x1b\[0m\n\x1b\[36mhttp:\/\/127\.0\.0\.1:\d+\/device\?code=\w+\x1b\[0m\n\n/);
      await waitFor(async () => (await polls(s.b)) >= 1, 15000, () => 'a first poll');
      await s.b.control('cli/approve');
      await a.until('Login successful! Credentials saved to ' + s.h.credsPath);
      const creds = s.h.creds();
      assert.equal(fs.statSync(s.h.credsPath).mode & 0o777, 0o600);
      const dev = profileObject(creds, 'dev');
      const { publicKey } = await s.b.control('bridge/info');
      assert.equal(dev.backendHost, '127.0.0.1');
      assert.equal(dev.backendPubkey, publicKey);
      assert.equal(dev.userEmail, 'ada@example.com');
      assert.equal(dev.deviceName, 'desk "one"');
      const init = (await s.b.control('cli/info')).requests[0];
      assert.deepEqual(init.keys, ['id', 'type', 'payload']);
      assert.match(init.id, /^[0-9a-f]{8}$/);
      assert.deepEqual(Object.keys(init.payload), ['clientName', 'deviceName', 'identity']);
      assert.equal(init.payload.clientName, 'bridge');
      // The login goes on into run mode with the key it learned pinned.
      await a.until('Authenticated');
      await a.kill();
    } finally {
      await s.done();
    }
  });

  test('an expired login fails and writes nothing', async () => {
    const s = await setup();
    try {
      const a = agent(['login', ...s.rpc], s.env);
      await a.until('Waiting for approval');
      await s.b.control('cli/expire');
      const r = await a.exit;
      assert.equal(r.code, 1);
      assert.match(r.stderr, /\x1b\[31mLogin expired\.\x1b\[0m/);
      assert.equal(s.h.creds(), null);
    } finally {
      await s.done();
    }
  });

  test('a reply with ok false is a failure even when its message says ok', async () => {
    const s = await setup();
    try {
      await s.b.control('cli/fail', { method: 'cli.login.init', message: 'ok' });
      const init = await run(['login', ...s.rpc], s.env);
      assert.equal(init.code, 1);
      assert.match(init.stderr, /error: init failed: ok\n/);

      await s.b.control('cli/fail', { method: 'cli.login.poll', message: 'device limit reached' });
      const poll = await run(['login', ...s.rpc], s.env);
      assert.equal(poll.code, 1);
      assert.match(poll.stderr, /\x1b\[31merror: poll failed: device limit reached\x1b\[0m/);
      assert.equal(s.h.creds(), null);
    } finally {
      await s.done();
    }
  });

  test('a dropped connection reconnects with the learned key pinned', async () => {
    const s = await setup();
    try {
      await s.b.control('cli/drop', { method: 'cli.login.poll' });
      const a = agent(['login', ...s.rpc], s.env);
      await a.until('Reconnecting...');
      await waitFor(async () => (await s.b.control('cli/info')).handshakes === 2, 15000, () => 'the second handshake');
      await s.b.control('cli/approve');
      await a.until('Login successful!');
      await a.kill();
    } finally {
      await s.done();
    }
  });

  test('a server whose key changed while reconnecting is refused', async () => {
    const s = await setup();
    try {
      await s.b.control('cli/drop', { method: 'cli.login.poll' });
      const a = agent(['login', ...s.rpc], s.env);
      await a.until('Waiting for approval');
      await s.b.control('bridge/seed', { staticKey: '11'.repeat(32) });
      const r = await a.exit;
      assert.equal(r.code, 1);
      assert.match(r.stderr, /Reconnecting\.\.\.\nerror: reconnect failed\n/);
      assert.equal(s.h.creds(), null);
    } finally {
      await s.done();
    }
  });

  test('run mode without credentials logs in first, then connects', async () => {
    const s = await setup();
    try {
      const a = agent(['--host', '127.0.0.1'], { ...s.env, NOISE_BACKEND_PORT: String(s.b.rpcPort) });
      await a.until('No device credentials found. Starting login...');
      await a.until('Waiting for approval');
      await s.b.control('cli/approve');
      await a.until('Authenticated');
      await a.kill();
      assert.ok(profileObject(s.h.creds(), 'dev').deviceId);
    } finally {
      await s.done();
    }
  });

  test('the URL goes to xdg-open as one argument unless BROWSER is none or --no-browser', async () => {
    const s = await setup();
    try {
      const bin = path.join(s.h.dir, 'bin');
      fs.mkdirSync(bin);
      const seen = path.join(s.h.dir, 'opened');
      fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s|%s\\n' "$#" "$1" >> '${seen}'\n`, { mode: 0o755 });
      const env = { ...s.env, PATH: `${bin}:${s.env.PATH}` };
      delete env.BROWSER;
      for (const [extraEnv, args, opens] of [
        [{}, [], true],
        [{ BROWSER: 'firefox' }, [], true],
        [{ BROWSER: 'none' }, [], false],
        [{}, ['--no-browser'], false],
      ]) {
        fs.rmSync(seen, { force: true });
        const a = agent(['login', ...s.rpc, ...args], { ...env, ...extraEnv });
        await a.until('Waiting for approval');
        await s.b.control('cli/expire');
        await a.exit;
        const opened = fs.existsSync(seen) ? fs.readFileSync(seen, 'utf8') : '';
        if (opens) assert.match(opened, /^1\|http:\/\/127\.0\.0\.1:\d+\/device\?code=\w+\n$/, JSON.stringify(extraEnv) + args);
        else assert.equal(opened, '', JSON.stringify(extraEnv) + args);
      }
    } finally {
      await s.done();
    }
  });
});

describe('enrolment, whoami and logout', { concurrency: true }, () => {
  test('login --token redeems, saves the API token and key, and whoami shows the device', async () => {
    const s = await setup();
    try {
      const { token } = await s.b.control('cli/token');
      // Started from a deep folder whose names need escaping: the identity it sends is well
      // past a kilobyte.
      const deep = path.join(s.h.dir, ...Array(12).fill('"\\'.repeat(25)));
      fs.mkdirSync(deep, { recursive: true });
      const a = agent(['login', '--token', token, '--device-name', 'build_box_2', ...s.rpc], s.env, { cwd: deep });
      await a.until('Authenticated');
      await a.kill();
      assert.match(a.stderr, /\x1b\[32m✅ Enrolled as build_box_2 \(device dev_[0-9a-f]+\)\. Credentials saved to .*credentials\.json\x1b\[0m/);
      const dev = profileObject(s.h.creds(), 'dev');
      assert.match(dev.apiToken, /^tok_/);
      assert.equal(dev.backendPubkey, (await s.b.control('bridge/info')).publicKey);
      const redeem = (await s.b.control('cli/info')).requests.find((r) => r.type === 'cli.enroll.redeem');
      assert.deepEqual(Object.keys(redeem.payload), ['token', 'deviceName', 'identity']);
      assert.ok(deep.startsWith(redeem.payload.identity.cwd));
      assert.ok(JSON.stringify(redeem.payload.identity).length > 1100);

      const who = await run(['whoami', '--profile', 'dev'], s.env);
      assert.equal(who.code, 0);
      assert.equal(who.stdout, `User:   Ada <ada@example.com>\nDevice: build_box_2 (id: ${dev.deviceId})\nConfig: ${s.h.credsPath}\n`);
      // What the desktop application reads from it.
      assert.equal(who.stdout.match(/\(id: ([^)]*)\)/)[1], dev.deviceId);

      // A used token is refused with the backend's reason.
      const again = await run(['login', '--token', token, ...s.rpc, '--profile', 'other'], s.env);
      assert.equal(again.code, 1);
      assert.match(again.stderr, /error: invalid or expired token\n/);
    } finally {
      await s.done();
    }
  });

  test('a bad device name is refused before any connection', async () => {
    const s = await setup();
    try {
      for (const [name, text] of [
        ['_leading', 'must start with a letter or number and be <=64 chars'],
        ['x'.repeat(65), 'must start with a letter or number and be <=64 chars'],
        ['has space', 'can only contain letters, numbers and underscores'],
      ]) {
        const r = await run(['login', '--token', 'enr_x', '--device-name', name, ...s.rpc], s.env);
        assert.equal(r.code, 1);
        assert.match(r.stderr, new RegExp(`error: device name ${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));
      }
      assert.equal((await s.b.control('cli/info')).connections, 0);
    } finally {
      await s.done();
    }
  });

  test('enroll mints with the pinned key; a mismatched key fails the handshake', async () => {
    const s = await setup();
    try {
      const { token } = await s.b.control('cli/token');
      // enroll reads the default profile: enrol into it by naming it.
      const a = agent(['login', '--token', token, '--profile', 'default', ...s.rpc], s.env);
      await a.until('Enrolled as');
      await a.kill();

      const mint = await run(['enroll', '--ttl', '120', ...s.rpc], s.env);
      assert.equal(mint.code, 0, mint.stderr);
      assert.match(mint.stdout, /^enr_[0-9a-f]+\n$/);
      assert.match(mint.stderr, /\x1b\[1m🔑 Enrollment token \(expires in 120 s\):\x1b\[0m/);
      assert.match(mint.stderr, new RegExp(`Run on the new host:\\x1b\\[0m\\n  quellmoth-bridge login --token ${mint.stdout.trim()}\\n`));
      const req = (await s.b.control('cli/info')).requests.find((r) => r.type === 'cli.enroll.mint');
      assert.deepEqual(Object.keys(req.payload), ['deviceId', 'secret', 'ttlSec']);
      assert.equal(req.payload.ttlSec, 120);

      await s.b.control('cli/expiry', { number: true });
      const numeric = await run(['enroll', ...s.rpc], s.env);
      assert.equal(numeric.code, 0, numeric.stderr);
      assert.match(numeric.stderr, /Enrollment token \(expires in \? s\):/);

      await s.b.control('bridge/seed', { staticKey: '22'.repeat(32) });
      const bad = await run(['enroll', ...s.rpc], s.env);
      assert.equal(bad.code, 1);
      assert.match(bad.stderr, /error: connected to 127\.0\.0\.1:\d+ but Noise handshake failed\.\n  - Server identity changed since login — log in again\.\n/);
      assert.match(bad.stderr, /error: mint request failed\n/);
    } finally {
      await s.done();
    }
  });

  test('option and profile errors, help, and a corrupt stored key', async () => {
    const s = await setup();
    try {
      const help = await run(['login', '-h'], s.env);
      assert.deepEqual([help.code, help.stdout], [0, 'Usage: quellmoth-bridge login [--device-name NAME] [--token TOKEN] [--no-browser]\n']);
      const bad = await run(['login', '--profile', 'has blank', ...s.rpc], s.env);
      assert.equal(bad.code, 2);
      assert.match(bad.stderr, /error: invalid profile name 'has blank'/);
      const unknown = await run(['enroll', '--bogus'], s.env);
      assert.equal(unknown.code, 1);
      assert.match(unknown.stderr, /error: unknown option --bogus\nUsage: quellmoth-bridge enroll\n/);

      fs.mkdirSync(path.dirname(s.h.credsPath), { recursive: true });
      fs.writeFileSync(s.h.credsPath, JSON.stringify({ deviceId: 'd1', deviceSecret: 's1', backendPubkey: 'a'.repeat(63) }));
      const corrupt = await run(['enroll', ...s.rpc], s.env);
      assert.equal(corrupt.code, 1);
      assert.match(corrupt.stderr, /error: stored pubkey is corrupt \(re-run login\)\nerror: mint request failed\n/);
      assert.equal((await s.b.control('cli/info')).connections, 0);
    } finally {
      await s.done();
    }
  });

  test('whoami shows what it knows of the user', async () => {
    const s = await setup();
    try {
      fs.mkdirSync(path.dirname(s.h.credsPath), { recursive: true });
      for (const [fields, line] of [
        [{ userEmail: 'ada@example.com' }, 'User:   ada@example.com'],
        [{ userName: 'Ada' }, 'User:   Ada'],
        [{}, 'User:   (unknown — log in again to refresh identity)'],
      ]) {
        fs.writeFileSync(s.h.credsPath, JSON.stringify({ deviceId: 'd-7', deviceSecret: 's', ...fields }));
        const who = await run(['whoami'], s.env);
        assert.equal(who.stdout, `${line}\nDevice: (unnamed) (id: d-7)\nConfig: ${s.h.credsPath}\n`);
      }
    } finally {
      await s.done();
    }
  });

  test('a bracketed IPv6 address is split at its last colon', async (t) => {
    let b;
    try {
      b = await standin({ host: '::1' });
    } catch {
      return t.skip('no IPv6 loopback here');
    }
    const h = home();
    try {
      const { token } = await b.control('cli/token');
      const a = agent(['login', '--token', token, '--host', '[::1]', '--port', String(b.rpcPort)], h.env);
      await a.until('Enrolled as');
      await a.kill();
      assert.equal(profileObject(h.creds(), 'dev').backendHost, '[::1]');
      const noPort = await run(['enroll', '--host', '[::1]'], { ...h.env, NOISE_BACKEND_PORT: '' });
      assert.equal(noPort.code, 1);
    } finally {
      await h.cleanup();
      await b.close();
    }
  });

  test('whoami and logout without credentials; logout deletes the file or keeps a foreign key', async () => {
    const s = await setup();
    try {
      const none = await run(['whoami'], s.env);
      assert.equal(none.code, 1);
      assert.equal(none.stderr, 'Not logged in. Run `quellmoth-bridge login` first.\n');
      assert.equal((await run(['logout', '--profile', 'bad name'], s.env)).code, 2);

      for (const keep of [false, true]) {
        const { token } = await s.b.control('cli/token');
        const a = agent(['login', '--token', token, '--profile', 'default', ...s.rpc], s.env);
        await a.until('Enrolled as');
        await a.kill();
        if (keep) {
          const text = s.h.creds().replace('{', '{\n  "theme": "dark",');
          fs.writeFileSync(s.h.credsPath, text);
        }
        const out = await run(['logout'], s.env);
        assert.equal(out.code, 0, out.stderr);
        assert.match(out.stderr, /\x1b\[32m✅ Logged out\. \(.*credentials\.json\)\x1b\[0m/);
        if (keep) assert.deepEqual(JSON.parse(s.h.creds()), { theme: 'dark' });
        else assert.equal(s.h.creds(), null);
        assert.equal((await run(['whoami'], s.env)).code, 1);
      }
    } finally {
      await s.done();
    }
  });
});
