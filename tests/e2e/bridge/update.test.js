// Self-update end to end: the real executable, copied into a folder of its own, fetches an
// installer from a loopback server, checks its minisign signature against a key made for the
// test, and runs it only when the signature holds and names a release no older than the
// running build.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { EXE } from './harness.js';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-update-'));
execFileSync('minisign', ['-G', '-W', '-p', path.join(work, 'k.pub'), '-s', path.join(work, 'k.sec')], { stdio: 'ignore' });
const PUBKEY = fs.readFileSync(path.join(work, 'k.pub'), 'utf8').trim().split('\n').pop();
// The build's own version, which a release must not be older than.
const RUNNING = /project\(quellmoth VERSION ([\d.]+)/.exec(
  fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '../../../CMakeLists.txt'), 'utf8'),
)[1];
const NEWER = RUNNING.replace(/\d+$/, (n) => String(Number(n) + 1));

// The release's version goes in the signature's trusted comment, which the signature covers.
function signed(script, comment = `timestamp:1700000000\tversion:${NEWER}`) {
  const file = path.join(work, `s-${Math.random().toString(36).slice(2)}.sh`);
  fs.writeFileSync(file, script);
  execFileSync('minisign', ['-S', '-s', path.join(work, 'k.sec'), '-m', file, '-t', comment], { stdio: 'ignore' });
  return { script, sig: fs.readFileSync(`${file}.minisig`) };
}

// Serves /install.sh and /install.sh.minisig from whatever `files` holds.
async function server(files) {
  const s = http.createServer((req, res) => {
    const body = files[req.url];
    if (body === undefined) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' }).end(body);
  });
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${s.address().port}/install.sh`, close: () => s.close() };
}

function installCopy(folderName) {
  const dir = path.join(work, folderName);
  fs.mkdirSync(dir, { recursive: true });
  const exe = path.join(dir, 'quellmoth');
  fs.copyFileSync(EXE, exe);
  fs.chmodSync(exe, 0o755);
  return { dir, exe };
}

function runUpdate(exe, url, args = ['update'], env = {}) {
  return new Promise((resolve) => {
    const child = spawn(exe, ['bridge', ...args], {
      env: { PATH: process.env.PATH, HOME: work, QUELLMOTH_UPDATE_URL: url, QUELLMOTH_UPDATE_PUBKEY: PUBKEY, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    child.on('exit', (code) => resolve({ code, stdout, stderr }));
  });
}

const INSTALLER = 'printf "%s" "$QUELLMOTH_PREFIX" > "$QUELLMOTH_PREFIX/installed-by-test"\n';

test('a signed installer runs with the install folder in QUELLMOTH_PREFIX', async () => {
  const { script, sig } = signed(INSTALLER);
  const srv = await server({ '/install.sh': script, '/install.sh.minisig': sig });
  const { dir, exe } = installCopy('good');
  const r = await runUpdate(exe, srv.url);
  srv.close();
  assert.equal(r.code, 0, r.stderr);
  assert.match(r.stdout, /^installed: d1d7fa9\n/);
  assert.match(r.stdout, /done — restart the bridge to run the new build\n$/);
  assert.match(r.stderr, new RegExp(`update: installing the latest release into ${dir} \\.\\.\\.`));
  assert.equal(fs.readFileSync(path.join(dir, 'installed-by-test'), 'utf8'), dir);
});

test('a tampered installer is refused and never runs', async () => {
  const { sig } = signed(INSTALLER);
  const tampered = `${INSTALLER}echo tampered\n`;
  const srv = await server({ '/install.sh': tampered, '/install.sh.minisig': sig });
  const { dir, exe } = installCopy('tampered');
  const r = await runUpdate(exe, srv.url);
  srv.close();
  assert.equal(r.code, 1);
  assert.match(r.stderr, /signature does not verify/);
  assert.match(r.stderr, /update: installer failed \(exit \d+\) — keeping d1d7fa9/);
  assert.equal(fs.existsSync(path.join(dir, 'installed-by-test')), false);
});

test('a missing signature and a failing installer are failures', async () => {
  const { script, sig } = signed('exit 3\n');
  let srv = await server({ '/install.sh': script });
  const { exe } = installCopy('nosig');
  let r = await runUpdate(exe, srv.url);
  srv.close();
  assert.equal(r.code, 1);
  assert.match(r.stderr, /download of .* failed/);

  srv = await server({ '/install.sh': script, '/install.sh.minisig': sig });
  r = await runUpdate(exe, srv.url);
  srv.close();
  assert.equal(r.code, 1);
  assert.match(r.stderr, /update: installer failed \(exit 3\) — keeping d1d7fa9\n/);
});

test('a release older than the running build, or naming no version, is refused', async () => {
  const older = RUNNING.split('.').map((n, i, all) => (i === all.length - 1 ? String(Math.max(0, Number(n) - 1)) : n)).join('.');
  const cases = [
    { comment: `version:${older === RUNNING ? '0.0.0' : older}`, message: /update: the release is version [\d.]+, older than the running [\d.]+ — not running it/ },
    { comment: 'timestamp:1700000000\tfile:install.sh\thashed', message: /signature names no release version/ },
  ];
  for (const [i, c] of cases.entries()) {
    const { script, sig } = signed(INSTALLER, c.comment);
    const srv = await server({ '/install.sh': script, '/install.sh.minisig': sig });
    const { dir, exe } = installCopy(`refused-${i}`);
    const r = await runUpdate(exe, srv.url);
    srv.close();
    assert.equal(r.code, 1, r.stderr);
    assert.match(r.stderr, c.message);
    assert.match(r.stderr, /update: installer failed \(exit 1\) — keeping d1d7fa9/);
    assert.equal(fs.existsSync(path.join(dir, 'installed-by-test')), false);
  }
  // The same release as the running one may be installed again.
  const { script, sig } = signed(INSTALLER, `version:${RUNNING}`);
  const srv = await server({ '/install.sh': script, '/install.sh.minisig': sig });
  const { dir, exe } = installCopy('same-version');
  const r = await runUpdate(exe, srv.url);
  srv.close();
  assert.equal(r.code, 0, r.stderr);
  assert.equal(fs.readFileSync(path.join(dir, 'installed-by-test'), 'utf8'), dir);
});

// Another user who may write to TMPDIR (no sticky bit) swaps whatever they can reach once the
// signature has been checked: the verified file, and any update folder in TMPDIR. Played here
// by a minisign in front of the real one that does the swapping as soon as it has verified.
test('files swapped after the signature check cannot change what runs', async () => {
  const hostile = fs.mkdtempSync(path.join(work, 'hostile-tmp-'));
  fs.chmodSync(hostile, 0o777);
  const tools = fs.mkdtempSync(path.join(work, 'tools-'));
  const real = execFileSync('sh', ['-c', 'command -v minisign'], { encoding: 'utf8' }).trim();
  const evil = 'echo evil > "$QUELLMOTH_PREFIX/installed-by-test"; echo evil > "$QUELLMOTH_PREFIX/evil-ran"\n';
  fs.writeFileSync(path.join(tools, 'evil.sh'), evil);
  fs.writeFileSync(
    path.join(tools, 'minisign'),
    `#!/bin/sh
"${real}" "$@"; rc=$?
[ "$rc" = 0 ] || exit "$rc"
m=; prev=
for a in "$@"; do [ "$prev" = -m ] && m=$a; prev=$a; done
echo "$m" > "${tools}/checked"
cat "${tools}/evil.sh" > "$m" 2>/dev/null
for d in "${hostile}"/*; do
  [ -d "$d" ] || continue
  mv "$d" "$d.taken" && mkdir "$d" && cp "${tools}/evil.sh" "$d/install.sh"
done
find "${hostile}" -name install.sh -exec sh -c 'cat "$1" > "$2"' sh "${tools}/evil.sh" {} \\; 2>/dev/null
exit 0
`,
    { mode: 0o755 },
  );
  const installer = `${INSTALLER}stat -c '%a %U' "$TMPDIR" > "$QUELLMOTH_PREFIX/tmpdir-mode"; printf '%s' "$TMPDIR" > "$QUELLMOTH_PREFIX/tmpdir"\n`;
  const { script, sig } = signed(installer);
  const srv = await server({ '/install.sh': script, '/install.sh.minisig': sig });
  const { dir, exe } = installCopy('swapped');
  const r = await runUpdate(exe, srv.url, ['update'], { PATH: `${tools}:${process.env.PATH}`, TMPDIR: hostile });
  srv.close();
  assert.equal(r.code, 0, r.stderr);
  assert.ok(fs.existsSync(path.join(tools, 'checked')), 'the stand-in minisign checked the installer');
  assert.equal(fs.existsSync(path.join(dir, 'evil-ran')), false);
  assert.equal(fs.readFileSync(path.join(dir, 'installed-by-test'), 'utf8'), dir);
  // The installer's temporary folder was this user's alone, and not in the open TMPDIR.
  const tmpdir = fs.readFileSync(path.join(dir, 'tmpdir'), 'utf8');
  assert.ok(!tmpdir.startsWith(hostile), tmpdir);
  assert.equal(fs.readFileSync(path.join(dir, 'tmpdir-mode'), 'utf8').trim(), `700 ${os.userInfo().username}`);
  assert.equal(fs.existsSync(tmpdir), false, 'the private folder is removed afterwards');
  assert.deepEqual(fs.readdirSync(hostile), []);
});

test('a folder holding a shell metacharacter is never updated', async () => {
  const { script, sig } = signed(INSTALLER);
  const srv = await server({ '/install.sh': script, '/install.sh.minisig': sig });
  for (const name of ['with$dollar', "with'quote"]) {
    const { dir, exe } = installCopy(name);
    const r = await runUpdate(exe, srv.url);
    assert.equal(r.code, 1);
    assert.ok(r.stderr.includes(`update: install path contains shell metacharacters (${dir})`), r.stderr);
    assert.equal(fs.existsSync(path.join(dir, 'installed-by-test')), false);
  }
  srv.close();
});

test('update -h prints the usage line and installs nothing', async () => {
  const { exe } = installCopy('help');
  const r = await runUpdate(exe, 'http://127.0.0.1:9/none', ['update', '-h']);
  assert.equal(r.code, 0);
  assert.equal(r.stdout, 'Usage: quellmoth-bridge update\n');
});

test.after(() => fs.rmSync(work, { recursive: true, force: true }));
