// Helpers for the bridge agent's end-to-end tests: a stand-in backend in this process, a
// temporary home for each agent, and the agent run as a real child process.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { EXE, controller } from './harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../../..');
export const exe = EXE;

export async function standin(opts = {}) {
  const { startBackend } = await import(path.join(sourceDir, 'tests/backend/server.js'));
  const b = await startBackend({ lifetime: 120, ...opts });
  const host = opts.host ? (opts.host.includes(':') ? `[${opts.host}]` : opts.host) : '127.0.0.1';
  b.control = controller(`http://${host}:${b.port}`);
  return b;
}

// A home of its own, so credentials never leak between tests.
export function home() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-account-'));
  const env = {
    PATH: process.env.PATH,
    HOME: dir,
    USERPROFILE: dir,
    XDG_CONFIG_HOME: path.join(dir, '.config'),
    TMPDIR: process.env.TMPDIR || '/tmp',
    BROWSER: 'none',
    BRIDGE_LOCAL_PORT: '0',
    // Spare shells are bash here: each writes ~/.bash_history as it dies with its agent,
    // which races the removal of this folder.
    BRIDGE_SPARES: '0',
    HISTFILE: '',
  };
  return {
    dir,
    env,
    credsPath: path.join(dir, '.config', 'quellmoth', 'credentials.json'),
    creds() {
      return fs.existsSync(this.credsPath) ? fs.readFileSync(this.credsPath, 'utf8') : null;
    },
    // Asynchronous, so that the stand-ins of tests running alongside keep answering; a killed
    // agent's shells may still be writing here for a moment after their terminal hung up.
    async cleanup() {
      await fs.promises.rm(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }).catch(() => {});
    },
  };
}

// Starts "quellmoth bridge ARGS". `until(text)` resolves once stderr+stdout hold the text;
// `exit` resolves with {code, stdout, stderr}.
export function agent(args, env, { timeoutMs = 60000, cwd } = {}) {
  const child = spawn(exe, ['bridge', ...args], { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  const waiters = [];
  const check = () => {
    for (const w of [...waiters]) {
      if ((stdout + stderr).includes(w.text)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve();
      }
    }
  };
  child.stdout.on('data', (d) => {
    stdout += d;
    check();
  });
  child.stderr.on('data', (d) => {
    stderr += d;
    check();
  });
  const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
  const exit = new Promise((resolve) => {
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      for (const w of waiters) w.reject(new Error(`agent ended before "${w.text}":\n${stderr}`));
      resolve({ code, signal, stdout, stderr });
    });
  });
  return {
    child,
    exit,
    get stderr() {
      return stderr;
    },
    until(text) {
      return new Promise((resolve, reject) => {
        waiters.push({ text, resolve, reject });
        check();
      });
    },
    kill() {
      child.kill('SIGKILL');
      return exit;
    },
  };
}

export async function run(args, env, opts) {
  return agent(args, env, opts).exit;
}
