// Background sign-ins against a scripted machine: what the web UI runs, shows and decides.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubRpc } from '../../../testing/fakeRpc';
import { toolCatalog } from '../catalog/catalog';
import { signInWithValues } from './keySignIn';
import { startSignIn } from './session';
import { signOut } from './signOut';
import type { SignInHandle, SignInState } from './types';

const DIR = '/tmp/qlm-login.AbC123xyz0';
let machines = 0;
// A machine of its own per sign-in: one sign-in per tool and machine runs at a time.
const newMachine = () => ({ kind: 'bridge' as const, id: `pc-${++machines}` });
let machine = newMachine();

// The machine: a log the test fills, a login that runs until told, a status the test sets.
function scriptedMachine() {
  const m = { log: '', alive: true, signedIn: false, account: 'ana@example.com', ran: [] as string[] };
  const rpc = stubRpc({
    'device.exec': (input) => {
      const cmd = (input as { cmd: string }).cmd.replace(/^export NO_UPDATE_NOTIFIER=1; /, '');
      m.ran.push(cmd);
      const status = () => (m.signedIn ? { exitCode: 0, stdout: `Logged in as ${m.account}\n` } : { exitCode: 1, stdout: 'Not logged in\n' });
      if (cmd.includes('QLM_LOGIN_DIR=')) return { exitCode: 0, stdout: `QLM_LOGIN_DIR=${DIR}\n`, timedOut: false };
      if (cmd.startsWith(`cat '${DIR}/out'`)) return { exitCode: 0, stdout: m.log, timedOut: false };
      if (cmd.startsWith('if pgrep')) {
        const s = status();
        return { ...s, stdout: (m.alive ? 'ALIVE\n' : '') + s.stdout, timedOut: false };
      }
      if (cmd.startsWith('which ')) return { ...status(), timedOut: false };
      return { exitCode: 0, stdout: '', timedOut: false };
    },
  });
  return { m, rpc };
}

async function settle(handle: SignInHandle, until: (s: SignInState) => boolean, stepMs = 1000, steps = 600) {
  for (let i = 0; i < steps && !until(handle.state()); i++) await vi.advanceTimersByTimeAsync(stepMs);
  return handle.state();
}

beforeEach(() => {
  vi.useFakeTimers();
  machine = newMachine();
});

// Lets the machine's answers and the timers run until `promise` settles.
async function drain<T>(promise: Promise<T>): Promise<T> {
  let settled = false;
  void promise.finally(() => (settled = true)).catch(() => undefined);
  for (let i = 0; i < 100 && !settled; i++) await vi.advanceTimersByTimeAsync(10);
  return promise;
}
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('a background sign-in', () => {
  it('shows and opens the link the login handed its browser, then ends signed in and removes its folder', async () => {
    const { m } = scriptedMachine();
    const opened: string[] = [];
    const rescan = vi.fn(async () => undefined);
    const h = startSignIn(machine, 'qm-fake-link', toolCatalog['qm-fake-link']!, { openLink: (u) => opened.push(u), rescan });
    expect(startSignIn(machine, 'qm-fake-link', toolCatalog['qm-fake-link']!)).toBe(h);
    await settle(h, (s) => s.phase === 'waiting');
    m.log = '\u001b[1mOpening your browser…\u001b[0m\nOPEN_URL: https://login.example.test/approve/link\n';
    const browsing = await settle(h, (s) => s.phase === 'browser');
    expect(browsing).toMatchObject({ link: 'https://login.example.test/approve/link', paste: null });
    expect(opened).toEqual(['https://login.example.test/approve/link']);
    m.signedIn = true;
    m.alive = false;
    await expect(settle(h, (s) => s.phase === 'done', 3000)).resolves.toMatchObject({ phase: 'done', error: null });
    await h.done;
    expect(rescan).toHaveBeenCalledOnce();
    expect(m.ran.at(-1)).toBe(`rm -rf '${DIR}'`);
    expect(m.ran.some((c) => c.startsWith('pkill'))).toBe(true); // only the start's, of an earlier login
    expect(m.ran.filter((c) => c.startsWith('pkill')).length).toBe(1);
  });

  it.each([
    ['qm-fake-link', 'Fake link login did not print a sign-in link. Try again.'],
    ['qm-fake-code', 'Fake device code did not print a sign-in code. Try again.'],
  ])('%s without a link or code in 20 s fails, and the login is killed', async (key, message) => {
    const { m } = scriptedMachine();
    const h = startSignIn(machine, key, toolCatalog[key]!);
    const end = await settle(h, (s) => s.phase === 'failed');
    expect(end.error).toBe(message);
    await h.done;
    expect(m.ran.filter((c) => c.startsWith(`cat '${DIR}/out'`)).length).toBe(20);
    expect(m.ran.at(-1)).toBe(`pkill -f '(^|[ /])[q]m-fake-${key.slice(8)}(\\.[A-Za-z0-9]+)? login' >/dev/null 2>&1; rm -rf '${DIR}'`);
  });

  it('shows a device code with its link, and times out after 100 polls', async () => {
    const { m } = scriptedMachine();
    const h = startSignIn(machine, 'qm-fake-code', toolCatalog['qm-fake-code']!, { openLink: () => expect.fail('a code is copied first') });
    m.log = 'First copy your one-time code: QMFK-7319\nThen open http://127.0.0.1:9/device\n';
    expect(await settle(h, (s) => s.phase === 'browser')).toMatchObject({ code: 'QMFK-7319', link: 'http://127.0.0.1:9/device' });
    const end = await settle(h, (s) => s.phase === 'failed', 3000);
    expect(end.error).toBe('Sign-in timed out. Try again.');
    expect(m.ran.filter((c) => c.startsWith('if pgrep')).length).toBe(100);
  });

  it('ends without the time-out message when cancelled, killing the login', async () => {
    const { m } = scriptedMachine();
    m.log = 'OPEN_URL: https://login.example.test/approve/link\n';
    const h = startSignIn(machine, 'qm-fake-link', toolCatalog['qm-fake-link']!, { openLink: () => undefined });
    await settle(h, (s) => s.phase === 'browser');
    await drain(h.cancel());
    expect(h.state()).toMatchObject({ phase: 'cancelled', error: null });
    await vi.advanceTimersByTimeAsync(200_000);
    expect(h.state().phase).toBe('cancelled');
    expect(m.ran.at(-1)).toMatch(/^pkill -f .*; rm -rf '\/tmp\/qlm-login.AbC123xyz0'$/);
  });

  it('relays a pasted redirect to the callback port, quoted, and reports a paste that did not complete', async () => {
    const { m } = scriptedMachine();
    m.log = "OPEN_URL: https://login.example.test/authorize?state=s&redirect_uri=http%3A%2F%2F127.0.0.1%3A48731%2Fcallback\n";
    const h = startSignIn(machine, 'qm-fake-callback', toolCatalog['qm-fake-callback']!, { openLink: () => undefined });
    expect(await settle(h, (s) => s.phase === 'browser')).toMatchObject({ paste: 'redirect' });
    const first = h.paste("http://127.0.0.1:5000/callback?code=x'y&state=s");
    await settle(h, () => false, 2000, 12);
    await expect(first).resolves.toBe("That link didn't complete the sign-in. Try pasting it again.");
    expect(m.ran).toContain("curl -sg -o /dev/null --max-time 10 'http://localhost:48731/callback?code=x%27y&state=s'");
    const second = h.paste('http://127.0.0.1:5000/callback?code=good&state=s');
    await vi.advanceTimersByTimeAsync(10);
    m.signedIn = true;
    await settle(h, (s) => s.phase === 'done', 2000);
    await expect(second).resolves.toBeNull();
  });

  it('writes a pasted code into the input pipe, never a text with white space', async () => {
    const { m } = scriptedMachine();
    m.log = 'OPEN_URL: https://login.example.test/approve/stdin\n';
    const h = startSignIn(machine, 'qm-fake-stdin', toolCatalog['qm-fake-stdin']!, { openLink: () => undefined });
    expect(await settle(h, (s) => s.phase === 'browser')).toMatchObject({ paste: 'code' });
    await expect(drain(h.paste('two words'))).resolves.toBe("That code didn't complete the sign-in. Try again.");
    const pasted = h.paste('$(reboot)');
    await vi.advanceTimersByTimeAsync(10);
    m.signedIn = true;
    m.alive = false;
    await settle(h, (s) => s.phase === 'done', 2000);
    await expect(pasted).resolves.toBeNull();
    expect(m.ran).toContain(`[ -p '${DIR}/in' ] || exit 1; printf '%s\\r' '$(reboot)' > '${DIR}/in'`);
  });

  it('keeps a code pasted before the login runs and relays it once it does', async () => {
    const { m } = scriptedMachine();
    m.log = 'OPEN_URL: https://login.example.test/approve/stdin\n';
    const h = startSignIn(machine, 'qm-fake-stdin', toolCatalog['qm-fake-stdin']!, { openLink: () => undefined });
    expect(h.state().phase).toBe('starting');
    const early = h.paste('first-code');
    const latest = h.paste('EARLY-CODE');
    expect(m.ran.some((c) => c.includes("/in'"))).toBe(false);
    await settle(h, () => m.ran.some((c) => c.includes("/in'")), 10, 200);
    m.signedIn = true;
    m.alive = false;
    await settle(h, (s) => s.phase === 'done', 2000);
    await expect(latest).resolves.toBeNull();
    await expect(early).resolves.toBeNull();
    const relayed = m.ran.filter((c) => c.includes("/in'"));
    expect(relayed).toEqual([`[ -p '${DIR}/in' ] || exit 1; printf '%s\\r' 'EARLY-CODE' > '${DIR}/in'`]);
  });

  it('answers a paste still held when the sign-in ends before it could be relayed', async () => {
    const { m } = scriptedMachine();
    m.log = '';
    const h = startSignIn(machine, 'qm-fake-stdin', toolCatalog['qm-fake-stdin']!, { openLink: () => undefined });
    const early = h.paste('EARLY-CODE');
    await drain(h.cancel());
    await expect(drain(early)).resolves.toBeNull();
    expect(m.ran.some((c) => c.includes("/in'"))).toBe(false);
  });

  it('is done when a new account shows while the login still runs', async () => {
    const { m } = scriptedMachine();
    m.signedIn = true;
    m.account = 'old@example.com';
    m.log = 'OPEN_URL: https://login.example.test/approve/link\n';
    const h = startSignIn(machine, 'qm-fake-link', toolCatalog['qm-fake-link']!, { openLink: () => undefined });
    await settle(h, (s) => s.phase === 'browser');
    await vi.advanceTimersByTimeAsync(9000);
    expect(h.state().phase).toBe('browser'); // signed in before, login running, no new account
    m.account = 'new@example.com';
    expect((await settle(h, (s) => s.phase !== 'browser', 3000)).phase).toBe('done');
  });
});

describe('sign-in with typed values', () => {
  beforeEach(() => vi.useRealTimers());
  const tool = toolCatalog['qm-fake-key']!;

  it('shows the last output line of a failure with every typed value masked', async () => {
    const sent: string[] = [];
    stubRpc({
      'device.exec': (input) => {
        sent.push((input as { cmd: string }).cmd);
        return { exitCode: 1, stdout: 'checking…\nerror: key k-9f8e7d for ana rejected\n\n', timedOut: false };
      },
    });
    await expect(signInWithValues(machine, 'qm-fake-key', tool, { username: 'ana', api_key: 'k-9f8e7d' })).resolves.toBe('error: key ••• for ••• rejected');
    expect(sent[0]).toBe("export NO_UPDATE_NOTIFIER=1; export QLM_SECRET_0='ana'; export QLM_SECRET_1='k-9f8e7d'; { QM_FAKE_USER=\"$QLM_SECRET_0\" QM_FAKE_KEY=\"$QLM_SECRET_1\" qm-fake-key login; } 2>&1");
  });

  it.each([
    ['signed in: rescans', { exitCode: 0, stdout: 'Logged in as ana\n' }, null],
    ['not signed in', { exitCode: 1, stdout: 'Not logged in\n' }, 'Fake API key setup finished, but its connection check failed. Check the credentials and configuration.'],
    ['no answer', null, 'Setup finished, but this host could not be checked. Check its connection before trying again.'],
  ])('checks the status after a login that ran: %s', async (_name, status, outcome) => {
    const rescan = vi.fn(async () => undefined);
    stubRpc({
      'device.exec': (input) => {
        if (!(input as { cmd: string }).cmd.includes('which')) return { exitCode: 0, stdout: 'ok', timedOut: false };
        if (!status) throw new Error('Device is offline');
        return { ...status, timedOut: false };
      },
    });
    await expect(signInWithValues(machine, 'qm-fake-key', tool, { username: 'ana', api_key: 'k' }, { rescan })).resolves.toBe(outcome);
    expect(rescan).toHaveBeenCalledTimes(outcome === null ? 1 : 0);
  });
});

describe('signing out', () => {
  beforeEach(() => vi.useRealTimers());
  it.each([
    ['the logout command with the quoted account', 'qm-fake-link', "{ qm-fake-link logout 'o'\\''neil@example.com'; } 2>&1"],
    ['"{bin} logout {account} --force" without one', 'qm-fake-key', "{ 'qm-fake-key' logout 'o'\\''neil@example.com' --force; } 2>&1"],
  ])('runs %s', async (_name, key, cmd) => {
    const rpc = stubRpc({ 'device.exec': () => ({ exitCode: 0, stdout: '', timedOut: false }) });
    await expect(signOut(machine, key, toolCatalog[key]!, "o'neil@example.com")).resolves.toBeNull();
    expect((rpc.calls[0]!.input as { cmd: string }).cmd).toBe(`export NO_UPDATE_NOTIFIER=1; ${cmd}`);
  });
});
