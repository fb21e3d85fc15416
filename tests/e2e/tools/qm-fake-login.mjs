// The tests' fake sign-in tools, one behaviour per kind of login (fake-bin/qm-fake-<kind> runs
// `main(kind)`). State lives in $QM_FAKE_STATE (default $HOME/.qm-fake):
//   <kind>.account      the signed-in account ("status" prints "Logged in as <account>")
//   <kind>.approved     written by the test (the user approving in the browser): the login ends
//   key.cmdlines        what the API-key login saw of its own and its ancestors' command lines
// Links point at $QM_FAKE_APPROVE_URL (default "https://login.example.test") so that a test can
// serve the approval page.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const stateDir = process.env.QM_FAKE_STATE || path.join(process.env.HOME || '/tmp', '.qm-fake');
const file = (name) => path.join(stateDir, name);
const base = (process.env.QM_FAKE_APPROVE_URL || 'https://login.example.test').replace(/\/$/, '');
export const DEVICE_CODE = 'QMFK-7319';
export const PASTE_CODE = 'qm-paste-code-42';
const WAIT_MS = 120_000;

const signIn = (kind, account) => {
  fs.mkdirSync(stateDir, { recursive: true });
  fs.writeFileSync(file(`${kind}.account`), account);
  console.log(`Signed in as ${account}`);
};

const openBrowser = (url) => {
  if (!process.env.BROWSER) throw new Error('no BROWSER to open the sign-in link with');
  execFileSync(process.env.BROWSER, [url], { stdio: 'ignore' });
};

async function untilApproved(kind) {
  const until = Date.now() + WAIT_MS;
  while (Date.now() < until) {
    if (fs.existsSync(file(`${kind}.approved`))) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// The command lines of this process and every ancestor up to the first process.
function ancestry() {
  const out = [];
  let pid = process.pid;
  while (pid > 1) {
    try {
      out.push(`${pid} ${fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ')}`);
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      pid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch {
      break;
    }
  }
  return out.join('\n');
}

async function login(kind) {
  fs.mkdirSync(stateDir, { recursive: true });
  if (kind === 'key') {
    fs.writeFileSync(file('key.cmdlines'), ancestry());
    const user = process.env.QM_FAKE_USER ?? '';
    const key = process.env.QM_FAKE_KEY ?? '';
    if (!user || key !== (process.env.QM_FAKE_EXPECTED_KEY ?? key) || !key) {
      console.log(`Invalid key for ${user || 'nobody'}`);
      process.exit(1);
    }
    return signIn(kind, user);
  }
  if (kind === 'link') {
    console.log('Opening your browser to sign in…');
    openBrowser(`${base}/approve/link`);
    if (!(await untilApproved(kind))) process.exit(3);
    return signIn(kind, 'link-user@example.com');
  }
  if (kind === 'code') {
    console.log(`First copy your one-time code: ${DEVICE_CODE}`);
    console.log(`Then open ${base}/device`);
    if (!(await untilApproved(kind))) process.exit(3);
    return signIn(kind, 'code-user');
  }
  if (kind === 'stdin') {
    openBrowser(`${base}/approve/stdin`);
    process.stdout.write('Paste the confirmation code: ');
    let buffered = '';
    for await (const chunk of process.stdin) {
      buffered += chunk;
      const lines = buffered.split(/\r\n|\r|\n/);
      buffered = lines.pop();
      for (const line of lines) {
        if (line.trim() === PASTE_CODE) return signIn(kind, 'stdin-user');
        console.log('That code is not right.');
      }
    }
    process.exit(3);
  }
  if (kind === 'callback') {
    const port = Number(process.env.QM_FAKE_CALLBACK_PORT || 48731);
    const state = 'st-' + process.pid;
    await new Promise((resolve, reject) => {
      const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://localhost');
        const ok = url.pathname === '/callback' && url.searchParams.get('state') === state && url.searchParams.get('code');
        res.end(ok ? 'signed in' : 'not this one');
        if (ok) {
          signIn(kind, 'callback-user');
          server.close(resolve);
        }
      });
      server.on('error', reject);
      server.listen(port, '127.0.0.1', () => openBrowser(`${base}/authorize?state=${state}&redirect_uri=${encodeURIComponent(`http://127.0.0.1:${port}/callback`)}`));
    });
  }
}

export async function main(kind) {
  const [cmd, arg] = process.argv.slice(2);
  if (cmd === '--version') return console.log(`qm-fake-${kind} 0.1.0`);
  if (cmd === 'status') {
    const account = fs.existsSync(file(`${kind}.account`)) ? fs.readFileSync(file(`${kind}.account`), 'utf8') : '';
    console.log(account ? `Logged in as ${account}` : 'Not logged in');
    process.exit(account ? 0 : 1);
  }
  if (cmd === 'logout') {
    fs.rmSync(file(`${kind}.account`), { force: true });
    return console.log(`Logged out ${arg ?? ''}`.trim());
  }
  if (cmd === 'login') return login(kind);
  console.error(`usage: qm-fake-${kind} login|status|logout|--version`);
  process.exit(2);
}
