// Installing a "binary" tool: its install command runs in a real shell against a scratch home
// and fetches from a local HTTP server that serves the real download and a tampered copy.
// @vitest-environment node
import { execFile, execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { toolCatalog } from './catalog';
import { binaryInstall } from './install';
import { PLATFORM_KEYS, type BinaryDownload, type ToolEntry } from './types';

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-install-'));
const sha = (data: Buffer) => crypto.createHash('sha256').update(data).digest('hex');

// The tool prints its version; run at all, it leaves a mark in the home, which shows whether a
// download was ever executed.
const tool = (says: string) => `#!/bin/sh\necho ran >> "$HOME/ran.log"\necho ${says}\n`;

function archive(kind: 'tar.gz' | 'zip', script: string): Buffer {
  const dir = fs.mkdtempSync(path.join(scratch, 'pack-'));
  fs.mkdirSync(path.join(dir, 'qm-dl_1.0/bin'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'qm-dl_1.0/bin/qm-dl'), script, { mode: 0o755 });
  const out = path.join(dir, `out.${kind}`);
  if (kind === 'tar.gz') execFileSync('tar', ['-czf', out, '-C', dir, 'qm-dl_1.0']);
  else execFileSync('zip', ['-qr', out, 'qm-dl_1.0'], { cwd: dir });
  return fs.readFileSync(out);
}

const files: Record<string, Buffer> = {};
const requests: string[] = [];
let server: http.Server;
let base = '';
beforeAll(async () => {
  files['/good.tar.gz'] = archive('tar.gz', tool('qm-dl 1.0'));
  files['/good.zip'] = archive('zip', tool('qm-dl 1.0'));
  files['/plain'] = Buffer.from(tool('qm-dl 1.0'));
  // The same archive with other contents: what a compromised mirror would serve.
  files['/tampered.tar.gz'] = archive('tar.gz', tool('qm-dl 1.0; touch "$HOME/pwned"'));
  server = http.createServer((req, res) => {
    requests.push(req.url ?? '');
    const body = files[(req.url ?? '').split('?')[0]!];
    res.writeHead(body ? 200 : 404).end(body ?? 'not found');
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(async () => {
  await new Promise((r) => server.close(r));
  fs.rmSync(scratch, { recursive: true, force: true });
});

const entry = (download: Partial<BinaryDownload>): ToolEntry => ({
  label: 'Downloaded tool',
  summary: '',
  description: '',
  category: 'utility',
  installer: 'binary',
  binName: 'qm-dl',
  binary: { 'linux-x86_64': { url: `${base}/good.tar.gz`, archive: 'tar.gz', extract: 'qm-dl_1.0/bin/qm-dl', sha256: sha(files['/good.tar.gz']!), ...download } },
});

// Runs without blocking the event loop, which serves the downloads.
function run(cmd: string) {
  const home = fs.mkdtempSync(path.join(scratch, 'home-'));
  const tmp = path.join(home, 'tmp');
  fs.mkdirSync(tmp);
  return new Promise<{ code: number; stdout: string; stderr: string; home: string; leftInTmp: string[] }>((resolve) => {
    execFile('/bin/sh', ['-c', cmd], { env: { HOME: home, TMPDIR: tmp, PATH: process.env.PATH ?? '/usr/bin:/bin' }, encoding: 'utf8' }, (err, stdout, stderr) => {
      resolve({ code: err ? ((err as { code?: number }).code ?? 1) : 0, stdout, stderr, home, leftInTmp: fs.readdirSync(tmp) });
    });
  });
}
const installed = (home: string) => path.join(home, '.quellmoth/tools/bin/qm-dl');
const planOf = (e: ToolEntry) => binaryInstall('qm-dl', e, 'linux-x86_64');
const cmdOf = (e: ToolEntry) => {
  const plan = planOf(e);
  if (!('cmd' in plan)) throw new Error(plan.error);
  return plan.cmd;
};

describe('a binary install', () => {
  it.each<[string, string, Partial<BinaryDownload>]>([
    ['a tar.gz archive', '/good.tar.gz', {}],
    ['a zip archive', '/good.zip', { archive: 'zip' }],
    ['a plain executable', '/plain', { archive: undefined, extract: undefined }],
  ])('of %s whose checksum matches puts the tool in the tools folder, runnable', async (_name, file, over) => {
    const download = { ...over, url: `${base}${file}`, sha256: sha(files[file]!) };
    const r = await run(cmdOf(entry(download)));
    expect(r.stderr).toBe('');
    expect(r.code).toBe(0);
    expect(r.stdout.trim()).toBe('Installed qm-dl');
    expect(fs.statSync(installed(r.home)).mode & 0o777).toBe(0o755);
    expect(execFileSync(installed(r.home), { env: { HOME: r.home } }).toString().trim()).toBe('qm-dl 1.0');
    expect(fs.readdirSync(path.dirname(installed(r.home)))).toEqual(['qm-dl']);
    expect(r.leftInTmp).toEqual([]);
  });

  it('of a tampered download is refused: nothing is unpacked, installed or run', async () => {
    const r = await run(cmdOf(entry({ url: `${base}/tampered.tar.gz` })));
    expect(r.code).toBe(1);
    expect(r.stderr).toContain(`Checksum mismatch for ${base}/tampered.tar.gz: expected ${sha(files['/good.tar.gz']!)}, got ${sha(files['/tampered.tar.gz']!)}. Nothing was installed.`);
    expect(requests).toContain('/tampered.tar.gz');
    expect(fs.existsSync(path.join(r.home, '.quellmoth'))).toBe(false);
    expect(fs.existsSync(path.join(r.home, 'ran.log')) || fs.existsSync(path.join(r.home, 'pwned'))).toBe(false);
    // The private download folder went with the shell.
    expect(r.leftInTmp).toEqual([]);
  });

  it('keeps a tool already installed when the new download fails or does not match', async () => {
    for (const url of [`${base}/tampered.tar.gz`, `${base}/missing.tar.gz`]) {
      const home = fs.mkdtempSync(path.join(scratch, 'kept-'));
      fs.mkdirSync(path.dirname(installed(home)), { recursive: true });
      fs.writeFileSync(installed(home), 'old', { mode: 0o755 });
      const cmd = cmdOf(entry({ url }));
      const r = await new Promise<{ code: number; stderr: string }>((resolve) =>
        execFile('/bin/sh', ['-c', cmd], { env: { HOME: home, PATH: process.env.PATH ?? '' }, encoding: 'utf8' }, (err, _o, stderr) => resolve({ code: err ? 1 : 0, stderr })),
      );
      expect(r.code).toBe(1);
      expect(r.stderr).toContain(url.includes('missing') ? `Download failed: ${url}` : 'Checksum mismatch');
      expect(fs.readFileSync(installed(home), 'utf8')).toBe('old');
    }
  });

  it('is never planned without a well-formed pin or with an executable outside the archive, and fetches nothing', () => {
    const before = requests.length;
    const cases: [Partial<BinaryDownload>, RegExp][] = [
      [{ sha256: undefined }, /has no pinned checksum for linux-x86_64: its download is not run unchecked/],
      [{ sha256: '' }, /has no pinned checksum/],
      [{ sha256: 'abc123' }, /is not a SHA-256/],
      [{ sha256: `${sha(files['/good.tar.gz']!)}; touch pwned` }, /is not a SHA-256/],
      [{ extract: '../../.bashrc' }, /names no executable inside it/],
      [{ extract: '/etc/passwd' }, /names no executable inside it/],
      [{ extract: undefined }, /names no executable inside it/],
      [{ archive: 'rar' as BinaryDownload['archive'] }, /unknown kind/],
    ];
    for (const [over, error] of cases) expect(planOf(entry(over)), JSON.stringify(over)).toEqual({ error: expect.stringMatching(error) });
    expect(binaryInstall('qm-dl', entry({}), 'linux-aarch64')).toEqual({ error: 'Downloaded tool has no download for linux-aarch64.' });
    expect(binaryInstall('qm-dl', { ...entry({}), binary: { 'windows-x86_64': entry({}).binary!['linux-x86_64'] } }, 'windows-x86_64')).toHaveProperty('error');
    expect(requests.length).toBe(before);
  });

  it('passes the catalogue’s texts to the shell as single words', async () => {
    const odd = "/good.tar.gz?x=$(touch${IFS}pwned)'`touch${IFS}pwned`";
    const r = await run(cmdOf(entry({ url: `${base}${odd}` })));
    expect(r.stderr).toBe('');
    expect(r.code).toBe(0);
    // curl sends the address as the catalogue wrote it, apart from its own escaping of the query.
    expect(requests.map(decodeURIComponent)).toContain(odd);
    expect(fs.existsSync(path.join(r.home, 'pwned'))).toBe(false);
  });
});

describe('the shipped binary tools', () => {
  const binaries = Object.entries(toolCatalog).filter(([, e]) => e.installer === 'binary');

  it.each(binaries)('%s: each download is installed only against a pinned SHA-256, or refused', (key, e) => {
    for (const platform of PLATFORM_KEYS.filter((k) => !k.startsWith('windows-'))) {
      const download = e.binary?.[platform];
      const plan = binaryInstall(key, e, platform);
      if (download?.sha256) expect(plan, `${key} ${platform}`).toEqual({ cmd: expect.stringContaining(`'${download.sha256.toLowerCase()}'`) });
      else expect(plan, `${key} ${platform}`).toEqual({ error: expect.stringMatching(/no pinned checksum|no download/) });
    }
  });
});
