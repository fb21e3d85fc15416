// Command runs end to end: the real agent runs commands in shells on the stand-in backend's
// behalf and streams their output back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { backend, device, makeHome, writeCredentials, startBridge, waitFor } from './harness.js';

const b64 = (s) => Buffer.from(s).toString('base64');
const RUN_TYPES = new Set(['run_started', 'output', 'step_done', 'step_awaiting_input', 'exit', 'ack', 'error']);

// One connected agent, with helpers to push messages and read what it sent back.
async function connected(n, env = {}) {
  const dev = device(n);
  const b = await backend({ devices: [dev] });
  const home = makeHome();
  writeCredentials(home, { ...dev, publicKey: b.publicKey });
  const p = startBridge(home, b.port, [], env);
  await p.waitFor(/Connecting to/);
  // The first message after the auth frame counts as acceptance: a ping provokes it.
  await waitFor(async () => (await b.control('bridge/info')).accepted > 0);
  await b.control('bridge/push', { message: { type: 'ping', requestId: 'hello' } });
  await p.waitFor(/✓ Authenticated/);
  const frames = async () => (await b.control('bridge/received')).messages.filter((m) => RUN_TYPES.has(m.type));
  const until = async (check, ms = 15000) => {
    let got = [];
    await waitFor(async () => check((got = await frames())), ms, () => JSON.stringify(got).slice(0, 2000) + '\n' + p.stderr);
    return got;
  };
  const push = (message) => b.control('bridge/push', { message });
  const run = (cmd, extra = {}) => push({ type: 'run', blockId: 'blk-1', cmdB64: b64(cmd), ...extra });
  const close = async () => {
    await p.stop();
    await b.close();
  };
  return { b, p, home, frames, until, push, run, close };
}

const output = (frames) =>
  Buffer.concat(frames.filter((f) => f.type === 'output').map((f) => Buffer.from(f.data, 'base64'))).toString();
const types = (frames) => frames.map((f) => f.type).filter((t, i, a) => t !== 'output' || a[i - 1] !== 'output');
const done = (frames) => frames.some((f) => f.type === 'step_done');

test('a run gives run_started, its output and step_done with the exit code', async () => {
  const a = await connected(11);
  try {
    await a.run("printf 'hi\\n'; exit 3", { todoId: 'todo-1' });
    const f = await a.until(done);
    assert.deepEqual(types(f), ['run_started', 'output', 'step_done']);
    assert.equal(output(f), 'hi\r\n');
    const started = f.find((x) => x.type === 'run_started');
    const end = f.find((x) => x.type === 'step_done');
    assert.equal(started.created, true);
    assert.equal(started.blockId, 'blk-1');
    assert.equal(started.todoId, 'todo-1');
    assert.ok(started.shellPid > 0);
    assert.equal(end.exitCode, 3);
    assert.equal(end.timedOut, false);
    assert.equal(end.sessionId, started.sessionId);
  } finally {
    await a.close();
  }
});

test('a run that reads input parks on its deadline, gets input, then finishes', async () => {
  const a = await connected(12);
  try {
    await a.run('read x; echo "got $x"', { timeoutMs: 500 });
    let f = await a.until((fr) => fr.some((x) => x.type === 'step_awaiting_input'));
    const parked = f.find((x) => x.type === 'step_awaiting_input');
    assert.equal(parked.reason, 'timeout');
    assert.equal(parked.passwordPrompt, false);
    await a.push({ type: 'input', requestId: 'in-1', sessionId: parked.sessionId, data: b64('abc\n') });
    f = await a.until(done);
    assert.ok(f.some((x) => x.type === 'ack' && x.requestId === 'in-1'));
    assert.equal(output(f), 'got abc\r\n');
    assert.equal(f.find((x) => x.type === 'step_done').exitCode, 0);
  } finally {
    await a.close();
  }
});

test('seq 1 200000 arrives byte-exact in raw mode', async () => {
  const a = await connected(13);
  try {
    await a.run('seq 1 200000', { output: 'raw' });
    const f = await a.until(done, 60000);
    let expect = '';
    for (let i = 1; i <= 200000; i++) expect += i + '\r\n';
    const got = output(f);
    assert.equal(got.length, expect.length);
    assert.ok(got === expect, 'output differs from seq');
  } finally {
    await a.close();
  }
});

test('noInput: the deadline ends the step without an exit code and without an exit frame', async () => {
  const a = await connected(14);
  try {
    await a.run('echo start; sleep 30', { timeoutMs: 500, noInput: true });
    const f = await a.until(done);
    const end = f.find((x) => x.type === 'step_done');
    assert.equal(end.exitCode, null);
    assert.equal(end.timedOut, true);
    assert.equal(output(f), 'start\r\n');
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(!(await a.frames()).some((x) => x.type === 'exit'));
  } finally {
    await a.close();
  }
});

test('detach twice parks once and acknowledges both', async () => {
  const a = await connected(15);
  try {
    await a.run('sleep 30');
    const [started] = await a.until((fr) => fr.some((x) => x.type === 'run_started'));
    for (const id of ['d-1', 'd-2']) await a.push({ type: 'detach', requestId: id, sessionId: started.sessionId });
    const f = await a.until((fr) => fr.filter((x) => x.type === 'ack').length === 2);
    assert.equal(f.filter((x) => x.type === 'step_awaiting_input').length, 1);
    assert.equal(f.find((x) => x.type === 'step_awaiting_input').reason, 'detach');
  } finally {
    await a.close();
  }
});

test('a shell killed from outside gives its output, step_done, then exit', async () => {
  const a = await connected(16);
  try {
    await a.run('echo before; sleep 30');
    const f0 = await a.until((fr) => fr.some((x) => x.type === 'output'));
    process.kill(f0.find((x) => x.type === 'run_started').shellPid, 'SIGKILL');
    const f = await a.until((fr) => fr.some((x) => x.type === 'exit'));
    assert.deepEqual(types(f), ['run_started', 'output', 'step_done', 'exit']);
    assert.equal(output(f), 'before\r\n');
    assert.equal(f.find((x) => x.type === 'step_done').exitCode, -9);
    assert.equal(f.find((x) => x.type === 'exit').code, -9);
  } finally {
    await a.close();
  }
});

test('the device token is exported to commands and masked in their output', async () => {
  const a = await connected(17);
  try {
    await a.push({ type: 'subagent_token', token: 'tok-0123456789' });
    await a.p.waitFor(/device session token received \(14 bytes\)/);
    await a.run('echo "[$QUELLMOTH_API_TOKEN]"; echo "$QUELLMOTH_API_URL"');
    const f = await a.until(done);
    const out = output(f);
    assert.ok(out.startsWith('[tok-**********]\r\n'), out);
    assert.match(out, /^http:\/\/127\.0\.0\.1:\d+\r\n$/m);
    assert.ok(!out.includes('0123456789'));
    assert.ok(!a.p.stderr.includes('tok-0123456789'));
  } finally {
    await a.close();
  }
});

test('malformed requests get their error frames', async () => {
  const a = await connected(18);
  try {
    await a.push({ type: 'run', blockId: 'b1' });
    await a.push({ type: 'input', requestId: 'r1', sessionId: '0f8e3c1a-2b4d-4e6f-8a9b-0c1d2e3f4a5b', data: '' });
    const f = await a.until((fr) => fr.filter((x) => x.type === 'error').length === 2);
    const errs = f.filter((x) => x.type === 'error');
    assert.deepEqual(errs.map((e) => e.code), ['MISSING_CMD', 'SESSION_NOT_FOUND']);
    assert.equal(errs[0].blockId, 'b1');
    assert.equal(errs[1].requestId, 'r1');
  } finally {
    await a.close();
  }
});

test('commands that are empty or do not parse end with the shell\'s status and error', async () => {
  const a = await connected(19);
  try {
    const cases = [
      ['', 0, ''],
      ['# nothing', 0, ''],
      ['echo "unterminated', 2, 'unexpected EOF'],
      ['echo hi )', 2, 'syntax error'],
      ['fi', 2, 'syntax error'],
    ];
    for (const [i, [cmd, code, error]] of cases.entries()) {
      const blockId = `parse-${i}`;
      await a.push({ type: 'run', blockId, cmdB64: b64(cmd) });
      const f = (await a.until((fr) => fr.some((x) => x.type === 'step_done' && x.blockId === blockId))).filter(
        (x) => x.blockId === blockId,
      );
      assert.equal(f.find((x) => x.type === 'step_done').exitCode, code, JSON.stringify(cmd));
      assert.ok(output(f).includes(error), `${JSON.stringify(cmd)}: ${output(f)}`);
    }
    // None of them is left holding a session.
    await a.run('true');
    await a.until((fr) => fr.filter((x) => x.type === 'step_done').length === cases.length + 1);
  } finally {
    await a.close();
  }
});

const scripts = (dir) => fs.readdirSync(dir).filter((f) => /^qlm-run-[0-9a-f]{16}\.sh$/.test(f));
const gone = (pid) => {
  try {
    process.kill(pid, 0);
    return false;
  } catch {
    return true;
  }
};

test('a killed agent\'s run script is removed by its keeper, not left for the next start', async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-runs-'));
  const folder = path.join(tmp, 'quellmoth-scripts');
  const a = await connected(20, { TMPDIR: tmp });
  try {
    await a.run('sleep 30');
    const [started] = await a.until((fr) => fr.some((x) => x.type === 'run_started'));
    assert.equal(started.cwd, path.join(tmp, 'quellmoth'));
    assert.deepEqual(fs.readdirSync(started.cwd), [], 'the folder the run starts in holds no script');
    assert.equal(scripts(folder).length, 1, 'the step runs from a script in the private folder');
    assert.equal(fs.statSync(folder).mode & 0o777, 0o700);
    assert.deepEqual(scripts(tmp), [], 'none in the shared temporary folder');
    await a.p.stop(); // SIGKILL: no clean-up of its own
    await waitFor(() => gone(started.shellPid));
    await waitFor(() => fs.readdirSync(folder).length === 0, 10000, () => fs.readdirSync(folder).join(' '));
  } finally {
    await a.close();
  }
});

// The scripts holding this run's command, among those of any other agent of this user.
const scriptsWith = (dir, marker) =>
  fs.existsSync(dir) ? scripts(dir).filter((f) => {
    try {
      return fs.readFileSync(path.join(dir, f), 'utf8').includes(marker);
    } catch {
      return false;
    }
  }) : [];

// Temporary folders another user could change: a shell sources its script by path, so that user
// could put their own file (or folder) in its place between the write and the run.
for (const [name, prepare] of [
  ['owned by another user', (dir) => fs.chownSync(dir, 4242, 4242)],
  ['open to everyone without the sticky bit', (dir) => fs.chmodSync(dir, 0o777)],
  ['below a folder another user owns', (dir) => fs.chownSync(path.dirname(dir), 4242, 4242)],
]) {
  test(`a temporary folder ${name} receives no run script, and runs still go through scripts`, async () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-runs-'));
    const tmp = path.join(parent, 'tmp');
    fs.mkdirSync(tmp, { mode: 0o700 });
    prepare(tmp);
    const a = await connected(22, { TMPDIR: tmp });
    const marker = `from-the-run-${Math.random().toString(36).slice(2)}`;
    try {
      await a.p.waitFor(/can be changed by other users/);
      await a.run(`echo ${marker}; sleep 30`);
      const f = await a.until((fr) => output(fr).includes(marker));
      const started = f.find((x) => x.type === 'run_started');
      assert.ok(!started.cwd.startsWith(parent), started.cwd);
      assert.deepEqual(fs.readdirSync(tmp), [], 'nothing of the agent in it');
      const folder = path.join(path.dirname(started.cwd), 'quellmoth-scripts');
      for (const dir of [started.cwd, folder]) {
        const st = fs.lstatSync(dir);
        assert.ok(st.isDirectory() && (st.mode & 0o777) === 0o700 && st.uid === process.getuid(), dir);
      }
      const mine = scriptsWith(folder, marker);
      assert.equal(mine.length, 1, 'the step was sourced from a script in the private folder');
      assert.equal(fs.lstatSync(path.join(folder, mine[0])).mode & 0o777, 0o600);
      await a.p.stop();
      await waitFor(() => gone(started.shellPid));
      await waitFor(() => !fs.existsSync(path.join(folder, mine[0])), 10000);
    } finally {
      await a.close();
      fs.rmSync(parent, { recursive: true, force: true });
    }
  });
}

test('a typed wrapper\'s token never reaches a shell history when the agent dies mid-step', async () => {
  // A quote in the temporary folder's path: the wrapper cannot go through a script and is typed.
  const tmp = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-runs-')), "it's");
  fs.mkdirSync(tmp);
  const a = await connected(21, { TMPDIR: tmp });
  try {
    await a.push({ type: 'subagent_token', token: 'tok-HISTORY-0123456789' });
    await a.p.waitFor(/device session token received/);
    await a.run('echo started; sleep 30');
    const f = await a.until((fr) => fr.some((x) => x.type === 'output'));
    assert.deepEqual(scripts(tmp), []);
    await a.p.stop(); // the terminal hangs up: bash saves its history now, if it keeps one
    await waitFor(() => gone(f.find((x) => x.type === 'run_started').shellPid));
    for (const name of fs.readdirSync(a.home)) {
      const file = path.join(a.home, name);
      if (fs.statSync(file).isFile()) assert.ok(!fs.readFileSync(file, 'utf8').includes('0123456789'), name);
    }
    assert.ok(!fs.existsSync(path.join(a.home, '.bash_history')));
  } finally {
    await a.close();
  }
});
