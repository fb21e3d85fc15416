// The background sign-in's shell commands run by a real shell against the tests' fake tools.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { toolCatalog } from '../catalog/catalog';
import {
  BROWSER_OPENERS,
  pasteCodeCommand,
  probeCommand,
  readLogCommand,
  readProbe,
  removeFolderCommand,
  startCommand,
  startedFolder,
  stopCommand,
} from './background';

const FAKE_BIN = path.resolve(__dirname, '../../../../../tests/e2e/tools/fake-bin');
let root: string;
let env: NodeJS.ProcessEnv;

const sh = (cmd: string) => {
  try {
    return { code: 0, out: execFileSync('/bin/sh', ['-c', cmd], { env, encoding: 'utf8' }) };
  } catch (e) {
    const err = e as { status: number; stdout: string };
    return { code: err.status, out: err.stdout };
  }
};

async function until(check: () => boolean, what: string) {
  for (let i = 0; i < 400; i++) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`never: ${what}`);
}

// The fake tools under names of this run's own: starting a sign-in stops every earlier login of
// the same tool, and other tests on this machine sign in to the catalogue's fake tools.
let own: string;
const tool = (key: 'qm-fake-link' | 'qm-fake-stdin') => {
  const bin = `${key}-${own}`;
  const e = toolCatalog[key]!;
  return { ...e, binName: bin, loginCmd: `${bin} login`, statusCmd: `${bin} status` };
};

const probe = (key: 'qm-fake-link' | 'qm-fake-stdin') => {
  const r = sh(probeCommand(key, tool(key)));
  return { ...readProbe(r.out), code: r.code };
};

beforeAll(() => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-login-test-'));
  fs.mkdirSync(path.join(root, 'tmp'));
  fs.mkdirSync(path.join(root, 'home'));
  own = path.basename(root).slice(-6).replace(/[^A-Za-z0-9]/g, 'x');
  const bin = path.join(root, 'bin');
  fs.mkdirSync(bin);
  for (const key of ['qm-fake-link', 'qm-fake-stdin']) fs.symlinkSync(path.join(FAKE_BIN, key), path.join(bin, `${key}-${own}`));
  env = { PATH: `${bin}:${process.env.PATH}`, HOME: path.join(root, 'home'), TMPDIR: path.join(root, 'tmp') };
});

afterAll(() => {
  sh(`pkill -f 'qm-fake-(link|stdin)-${own} login'`);
  fs.rmSync(root, { recursive: true, force: true });
});

describe('a background sign-in on a real shell', () => {
  it('keeps its log, shims and pipe in a private folder of its own, and removes it afterwards', async () => {
    const entry = tool('qm-fake-link');
    const started = sh(startCommand(entry));
    expect(started.code).toBe(0);
    const dir = startedFolder(started.out)!;
    expect(path.dirname(dir)).toBe(env.TMPDIR);
    expect(fs.statSync(dir).mode & 0o777).toBe(0o700);
    // Nothing under a name another user could guess in advance.
    expect(fs.readdirSync(env.TMPDIR!)).toEqual([path.basename(dir)]);
    expect(fs.readdirSync(path.join(dir, 'bin')).sort()).toEqual([...BROWSER_OPENERS].sort());

    await until(() => sh(readLogCommand(dir)).out.includes('OPEN_URL: https://login.example.test/approve/link'), 'the link in the log');
    expect(probe('qm-fake-link')).toMatchObject({ alive: true, code: 1 });

    fs.writeFileSync(path.join(env.HOME!, '.qm-fake', 'link.approved'), '');
    await until(() => !probe('qm-fake-link').alive, 'the login to end');
    expect(probe('qm-fake-link')).toMatchObject({ alive: false, code: 0, output: 'Logged in as link-user@example.com\n' });
    // The login's shell took its shims with it; the log stays until the web UI removes the folder.
    await until(() => !fs.existsSync(path.join(dir, 'bin')), 'the shims to go');
    sh(removeFolderCommand(dir));
    expect(fs.existsSync(dir)).toBe(false);
  });

  it('relays a pasted code through the input pipe, and a new start stops the earlier login', async () => {
    const entry = tool('qm-fake-stdin');
    const first = startedFolder(sh(startCommand(entry)).out)!;
    await until(() => sh(readLogCommand(first)).out.includes('OPEN_URL:'), 'the first login');
    const dir = startedFolder(sh(startCommand(entry)).out)!;
    await until(() => !fs.existsSync(path.join(first, 'in')), 'the first login to be stopped');
    sh(removeFolderCommand(first));
    await until(() => sh(readLogCommand(dir)).out.includes('Paste the confirmation code'), 'the prompt');
    const pipe = fs.statSync(path.join(dir, 'in'));
    expect(pipe.isFIFO() && (pipe.mode & 0o777) === 0o600).toBe(true);

    expect(sh(pasteCodeCommand(dir, "wrong'; touch pwned; '")).code).toBe(0);
    await until(() => sh(readLogCommand(dir)).out.includes('That code is not right.'), 'the wrong code refused');
    expect(fs.existsSync(path.join(env.HOME!, 'pwned'))).toBe(false);
    expect(sh(pasteCodeCommand(dir, 'qm-paste-code-42')).code).toBe(0);
    await until(() => probe('qm-fake-stdin').code === 0, 'the sign-in');
    await until(() => !fs.existsSync(path.join(dir, 'in')), 'the pipe to go');
    // With the login gone there is no pipe to write to, and none is made in its place.
    expect(sh(pasteCodeCommand(dir, 'late')).code).toBe(1);
    expect(fs.existsSync(path.join(dir, 'in'))).toBe(false);
    sh(stopCommand(entry, dir));
    expect(fs.existsSync(dir)).toBe(false);
  });

  it('runs a login that needs a terminal in one of 40 rows and 120 columns', async () => {
    const entry = { ...tool('qm-fake-link'), loginCmd: `sh -c "stty size; test -t 0 && echo on-a-terminal ${own}"`, loginNeedsPty: true };
    const dir = startedFolder(sh(startCommand(entry)).out)!;
    await until(() => sh(readLogCommand(dir)).out.includes('on-a-terminal'), 'the login on a terminal');
    expect(sh(readLogCommand(dir)).out).toMatch(/^40 120\r?$/m);
    sh(stopCommand(entry, dir));
  });
});
