// The catalogue's data and what the page derives from it: platform keys, and uninstall commands
// run in a real shell against a scratch home with recording stand-ins for npm, bun, python3 and uv.
// @vitest-environment node
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { toolBin, toolCatalog } from './catalog';
import { platformKey } from './platform';
import { PLATFORM_KEYS, TOOL_CATEGORIES, type ToolEntry } from './types';
import { requirementName, uninstallCommand } from './uninstall';
import { fillPlaceholders, loginKind, loginPlaceholders } from '../login/kinds';
import { testToolCatalog } from '../../../../tools/test-tool-catalog.mjs';
import { quotePosix } from '../../../lib/shell/quote';

describe('the platform key', () => {
  it.each([
    ['Darwin', 'arm64', 'darwin-aarch64'],
    ['macOS', 'x86_64', 'darwin-x86_64'],
    ['Windows_NT', 'AMD64', 'windows-x86_64'],
    ['MINGW64_NT-10.0-19045', 'x86_64', 'windows-x86_64'],
    ['msys', 'aarch64', 'windows-aarch64'],
    ['CYGWIN_NT-10.0', undefined, 'windows-x86_64'],
    ['Linux', 'aarch64', 'linux-aarch64'],
    ['FreeBSD', 'amd64', 'linux-x86_64'],
    [undefined, undefined, 'linux-x86_64'],
    ['Linux', 'riscv64', 'linux-riscv64'],
    ['Linux', '', 'linux-x86_64'],
  ])('%s on %s is %s', (os, arch, key) => {
    expect(platformKey(os, arch)).toBe(key);
  });
});

const readJson = (rel: string) => JSON.parse(fs.readFileSync(new URL(rel, import.meta.url), 'utf8')) as Record<string, ToolEntry>;

describe('what ships', () => {
  const shipped = readJson('./catalog.json');
  const testTools = readJson('../../../testing/test-tools.json');

  it('names no test tool and runs no test installer; the test builds add them', () => {
    expect(Object.keys(testTools).length).toBeGreaterThan(0);
    for (const key of Object.keys(testTools)) {
      expect(shipped).not.toHaveProperty(key);
      expect(toolCatalog).toHaveProperty(key);
    }
    expect(JSON.stringify(shipped)).not.toMatch(/qm-fake|fake-installer/i);
    const plugin = testToolCatalog();
    const apply = plugin.apply as (c: object, e: { mode: string; command: string }) => boolean;
    expect(apply({}, { mode: 'production', command: 'build' })).toBe(false);
    expect(apply({}, { mode: 'test', command: 'serve' })).toBe(true);
  });

  it('covers the well-known tools of every installer, with the basic utilities marked', () => {
    const by = (installer: string) => Object.values(shipped).filter((e) => e.installer === installer).length;
    expect(by('npm')).toBeGreaterThanOrEqual(15);
    expect(by('system')).toBeGreaterThanOrEqual(10);
    expect(by('binary')).toBeGreaterThanOrEqual(5);
    expect(by('pip')).toBeGreaterThanOrEqual(5);
    for (const key of ['curl', 'jq', 'ripgrep', 'fd', 'node', 'npm', 'python3', 'uv', 'bun']) expect(shipped[key]?.commodity, key).toBe(true);
  });

  // Outside parties' tools under their usual command names, and the basic utilities.
  const NAMED = [
    'zele', 'zele-calendar', 'xurl', 'slack-cli', 'telegram-send', 'meta-ads', 'ffmpeg', 'ntn', 'gh', 'mcporter', 'glab', 'vercel', 'eas', 'netlify',
    'firebase', 'wrangler', 'stripe', 'flyctl', 'supabase', 'railway', 'shopify', 'datadog-ci', 'sentry-cli', 'curl', 'cloudflared', 'vault', 'rclone',
    'aws', 'gcloud', 'az', 'doctl', 'rdt', 'pymupdf', 'pyhanko', 'anydoc', 'agent-browser', 'ews-api', 'neonctl', 'm365', 'hubspot', 'posthog-cli',
    'canva', 'webflow', 'readwise', 'granola', 'trello', 'mapps', 'exa-cli', 'mobbin', 'blender-mcp', 'google-ads', 'cua-driver',
    'bun', 'bunx', 'node', 'python3', 'npm', 'npx', 'pip3', 'uv', 'uvx', 'ripgrep', 'ast-grep', 'fd', 'jq', 'patch', 'sed', 'grep',
  ];

  it('holds every outside party’s tool and basic utility under its usual name, and nothing else', () => {
    expect(Object.keys(shipped).sort()).toEqual([...NAMED].sort());
  });

  // An entry with no way to install it here: its install only says why (the same words the agent
  // is given), and a copy installed by hand is still found by its version probe.
  const unavailable = Object.entries(shipped).filter(([, e]) => e.installer === 'system' && e.setupGuidance && e.installCmd === `echo ${quotePosix(e.setupGuidance)} >&2; exit 1`);
  it.each(unavailable)('%s cannot be installed here: its install says why and changes nothing', (key, e) => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-unavailable-'));
    try {
      const r = spawnSync('/bin/sh', ['-c', e.installCmd!], { env: { HOME: home, PATH: '/nonexistent' }, encoding: 'utf8' });
      expect(r.status).toBe(1);
      expect(r.stderr.trim()).toBe(e.setupGuidance);
      expect(fs.readdirSync(home)).toEqual([]);
      expect(spawnSync('/bin/sh', ['-c', e.uninstallCmd!], { env: { HOME: home, PATH: '/nonexistent' } }).status).toBe(0);
      expect(e.versionCmd?.split(' ')[0]).toBe(key);
    } finally {
      fs.rmSync(home, { recursive: true, force: true });
    }
  });

  it.each(Object.entries(shipped))('%s: its sign-in kind is known and a typed secret only ever reaches its environment', (_key, e) => {
    const kind = loginKind(e);
    if (!e.loginCmd) return expect(kind).toBe('none');
    const fields = loginPlaceholders(e.loginCmd);
    if (kind !== 'api-key') return expect(fields).toEqual([]);
    const values = Object.fromEntries(fields.map((f) => [f, `secret-${f}`]));
    const filled = fillPlaceholders(e.loginCmd, values);
    for (const v of Object.values(values)) {
      expect(filled.cmd).not.toContain(v);
      expect(Object.values(filled.env ?? {})).toContain(v);
    }
  });
});

describe('the catalogue', () => {
  const entries = Object.entries(toolCatalog);

  it('holds every installer kind, rclone with an OAuth provider and S3, mcporter and gh', () => {
    const kinds = new Set(entries.map(([, e]) => e.installer));
    expect([...kinds].sort()).toEqual(['binary', 'npm', 'pip', 'system']);
    expect(Object.values(toolCatalog.rclone!.providers!).map((p) => [p.rcloneType, p.authType])).toEqual(
      expect.arrayContaining([['drive', 'oauth'], ['s3', 'credentials']]),
    );
    expect(toolCatalog.mcporter).toBeDefined();
    expect(toolCatalog.gh).toBeDefined();
  });

  it.each(entries)('%s is complete for its installer, with patterns that compile', (key, e: ToolEntry) => {
    expect(e.label && e.summary && e.description).toBeTruthy();
    expect(TOOL_CATEGORIES).toContain(e.category);
    if (e.installer === 'npm' || e.installer === 'bun') expect(e.pkg).toBeTruthy();
    if (e.installer === 'pip') expect(e.packages?.length ?? (e.pkg ? 1 : 0)).toBeGreaterThan(0);
    if (e.installer === 'system') expect(e.installCmd && e.uninstallCmd).toBeTruthy();
    if (e.installer === 'binary') {
      for (const k of PLATFORM_KEYS) expect(e.binary?.[k]?.url, `${key} ${k}`).toMatch(/^https:\/\//);
    }
    for (const p of [e.oauthUrlPattern, e.deviceCodePattern, e.sessionIdPattern, e.accountPattern]) if (p) expect(() => new RegExp(p)).not.toThrow();
    expect(toolBin(key, e)).toMatch(/^[A-Za-z0-9][\w.-]*$/);
  });
});

// --- Uninstall commands in a real shell.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-uninstall-'));
afterAll(() => fs.rmSync(scratch, { recursive: true, force: true }));

// A home and a PATH holding only `tools` (each records its arguments, one per line, in calls.log)
// and the basic utilities the commands use.
function machine(name: string, tools: string[], extra: Record<string, string> = {}) {
  const home = path.join(scratch, name);
  const bin = path.join(home, 'fake-bin');
  fs.mkdirSync(bin, { recursive: true });
  for (const t of tools) {
    fs.writeFileSync(path.join(bin, t), `#!/bin/sh\nprintf '%s' ${t} >> "$HOME/calls.log"\nfor a in "$@"; do printf ' [%s]' "$a" >> "$HOME/calls.log"; done\necho >> "$HOME/calls.log"\n`, { mode: 0o755 });
  }
  for (const [file, text] of Object.entries(extra)) {
    fs.mkdirSync(path.dirname(path.join(home, file)), { recursive: true });
    fs.writeFileSync(path.join(home, file), text, { mode: 0o755 });
  }
  const system = ['rm', 'mkdir', 'cat', 'printf', 'echo'].map((u) => path.dirname(execFileSync('sh', ['-c', `command -v ${u}`]).toString().trim()));
  const PATH = [bin, ...new Set(system)].join(':');
  return {
    home,
    run(cmd: string) {
      const r = spawnSync('/bin/sh', ['-c', cmd], { env: { HOME: home, PATH }, encoding: 'utf8' });
      const log = fs.existsSync(path.join(home, 'calls.log')) ? fs.readFileSync(path.join(home, 'calls.log'), 'utf8') : '';
      return { code: r.status, stderr: r.stderr, calls: log.trim().split('\n').filter(Boolean) };
    },
    exists: (file: string) => fs.existsSync(path.join(home, file)),
  };
}

const npmTool: ToolEntry = { label: 'Odd', summary: '', description: '', category: 'utility', installer: 'npm', pkg: "@acme/o'dd $(touch pwned) `x`", binName: 'odd' };

describe('the uninstall command', () => {
  it('of an npm tool removes it from every place, each odd name one word', () => {
    const pkg = npmTool.pkg!;
    const m = machine('npm', ['npm', 'bun'], { [`.quellmoth/tools/node_modules/${pkg}/package.json`]: '{}', '.bun/bin/odd': '', [`.bun/install/global/node_modules/${pkg}/index.js`]: '' });
    const r = m.run(uninstallCommand('odd', npmTool, 'linux-x86_64')!);
    expect(r.code).toBe(0);
    expect(r.calls).toEqual([
      `npm [uninstall] [-g] [--prefix] [${m.home}/.local] [${pkg}]`,
      `npm [uninstall] [--prefix] [${m.home}/.quellmoth/tools] [${pkg}]`,
      `bun [remove] [-g] [${pkg}]`,
    ]);
    expect(m.exists('.bun/bin/odd') || m.exists(`.bun/install/global/node_modules/${pkg}`) || m.exists('pwned')).toBe(false);
  });

  it('of an npm tool skips the tools folder and bun when neither has it', () => {
    const m = machine('npm-plain', ['npm']);
    const r = m.run(uninstallCommand('vercel', toolCatalog.vercel!, 'linux-x86_64')!);
    expect(r.code).toBe(0);
    expect(r.calls).toEqual([`npm [uninstall] [-g] [--prefix] [${m.home}/.local] [vercel]`]);
  });

  it('of a pip tool uses the tools venv, python3 and uv, then fails while the executable is still found', () => {
    const entry: ToolEntry = { label: 'Hanko', summary: '', description: '', category: 'utility', installer: 'pip', packages: ['pyhanko[opentype]>=0.20', 'certomancer'], binName: 'pyhanko' };
    const venv = '.quellmoth/tools/venv/bin/python';
    const m = machine('pip', ['python3', 'uv', 'pyhanko'], { [venv]: `#!/bin/sh\necho venv "$@" >> "$HOME/calls.log"\n` });
    const r = m.run(uninstallCommand('pyhanko', entry, 'linux-x86_64')!);
    expect(r.calls).toEqual([
      'venv -m pip uninstall -y pyhanko certomancer',
      'python3 [-m] [pip] [uninstall] [-y] [pyhanko] [certomancer]',
      'uv [tool] [uninstall] [pyhanko]',
      'uv [tool] [uninstall] [certomancer]',
    ]);
    expect(r.code).toBe(1);
    expect(r.stderr.trim()).toBe(`pyhanko is still on PATH: ${m.home}/fake-bin/pyhanko`);
    fs.rmSync(path.join(m.home, 'fake-bin/pyhanko'));
    expect(m.run(uninstallCommand('pyhanko', entry, 'linux-x86_64')!).code).toBe(0);
  });

  it('of a binary tool removes it from the tools and local folders', () => {
    const m = machine('binary', [], { '.quellmoth/tools/bin/gh': '', '.local/bin/gh': '', '.local/bin/gh.exe': '', '.local/bin/keep': '' });
    expect(m.run(uninstallCommand('gh', toolCatalog.gh!, 'darwin-aarch64')!).code).toBe(0);
    expect(['.quellmoth/tools/bin/gh', '.local/bin/gh', '.local/bin/gh.exe'].some(m.exists)).toBe(false);
    expect(m.exists('.local/bin/keep')).toBe(true);
  });

  it('of a binary tool on Windows is one PowerShell command that reports what is left', () => {
    const cmd = uninstallCommand('gh', toolCatalog.gh!, 'windows-x86_64')!;
    const m = machine('powershell', ['powershell']);
    const r = m.run(cmd);
    expect(r.calls).toHaveLength(1);
    expect(r.calls[0]).toMatch(/^powershell \[-NoProfile\] \[-NonInteractive\] \[-Command\] \[\$ProgressPreference = 'SilentlyContinue'; /);
    expect(r.calls[0]).toContain("'.quellmoth\\tools\\bin' 'gh.exe'");
    expect(r.calls[0]).toContain("'Microsoft\\WindowsApps' 'gh.exe'");
    expect(r.calls[0]).toContain("'still present: '");
  });

  it('of a system tool is its own, the Windows variant on Windows', () => {
    const ffmpeg = toolCatalog.ffmpeg!;
    expect(uninstallCommand('ffmpeg', ffmpeg, 'linux-x86_64')).toBe(ffmpeg.uninstallCmd);
    expect(uninstallCommand('ffmpeg', ffmpeg, 'windows-x86_64')).toBe(ffmpeg.uninstallCmdWindows);
    expect(uninstallCommand('x', { ...ffmpeg, uninstallCmd: undefined, uninstallCmdWindows: undefined }, 'linux-x86_64')).toBeNull();
  });

  it.each([
    ['pyhanko[opentype]>=0.20', 'pyhanko'],
    ['requests==2.32.0', 'requests'],
    ['  uv ', 'uv'],
    ['pkg ; python_version<"3.12"', 'pkg'],
  ])('takes the name of the requirement %s', (req, name) => expect(requirementName(req)).toBe(name));
});
