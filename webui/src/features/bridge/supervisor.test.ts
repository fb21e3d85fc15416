import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBridgeSupervisor, type BridgeExecResult, type SupervisorDeps } from './supervisor';
import { deviceIdFromWhoami, isPrivateHost, maskArgs } from './privateHost';

// A fake native side: records commands, lets the test emit events and answer bridge_spawn late.
function fakeNative(opts: { whoami?: BridgeExecResult | Error; host?: string; user?: { isAnonymous: boolean; id?: string } | null; enrolledFor?: string | null } = {}) {
  // Whose account the machine is enrolled for; "logout" removes the credentials.
  let enrolledFor = opts.enrolledFor ?? null;
  let loggedOut = false;
  const handlers = new Map<string, (p: unknown) => void>();
  const calls: { cmd: string; args?: Record<string, unknown> }[] = [];
  const errors: string[] = [];
  let spawnReply: ((g: number) => void) | null = null;
  let spawnFail: ((e: unknown) => void) | null = null;
  let session: { user: { isAnonymous: boolean; id?: string } } | null = opts.user === undefined ? { user: { isAnonymous: false } } : opts.user ? { user: opts.user } : null;
  const deps: SupervisorDeps = {
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      if (cmd === 'bridge_exec') {
        const first = (args?.['args'] as string[] | undefined)?.[0];
        if (first === 'logout') {
          loggedOut = true;
          return { code: 0, stdout: '', stderr: '' };
        }
        if (loggedOut) return { code: 1, stdout: '', stderr: 'not logged in' };
        const w = opts.whoami ?? { code: 0, stdout: '✓ Logged in as a@b.co (id: dev_123)\n', stderr: '' };
        if (w instanceof Error) throw w;
        return w;
      }
      if (cmd === 'bridge_spawn') return new Promise((res, rej) => ((spawnReply = res), (spawnFail = rej)));
      return null;
    },
    async listen(event, handler) {
      handlers.set(event, handler);
      return 1;
    },
    backendHost: () => opts.host ?? 'api.quellmoth.com',
    readSession: async () => session,
    mintEnrollToken: async () => ({ token: 'enr_secret' }),
    enrolledUser: { read: () => enrolledFor, write: (id) => (enrolledFor = id) },
    showError: (title, text) => errors.push(`${title}: ${text}`),
  };
  const sup = createBridgeSupervisor(deps);
  const statuses: string[] = [];
  sup.subscribeBridgeStatus((s) => statuses.push(s));
  return {
    sup,
    calls,
    errors,
    statuses,
    output: (generation: number, line: string) => handlers.get('bridge-output')!({ generation, line }),
    exit: (generation: number, code: number | null = 1) => handlers.get('bridge-exit')!({ generation, code }),
    reply: (g: number) => spawnReply!(g),
    failSpawn: (e: unknown) => spawnFail!(e),
    spawnArgs: () => calls.find((c) => c.cmd === 'bridge_spawn')?.args?.['args'],
    setSession: (s: typeof session) => (session = s),
    enrolledFor: () => enrolledFor,
    whenSpawning: async () => {
      await vi.waitFor(() => expect(spawnReply).not.toBeNull());
    },
  };
}

// A start whose bridge_spawn answers with generation g.
async function startAs(n: ReturnType<typeof fakeNative>, g: number) {
  const started = n.sup.startBridge();
  await n.whenSpawning();
  n.reply(g);
  await started;
}

// Fake time only: on a loaded machine real time must not leak into the 20-second limit.
beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('bridge supervisor', () => {
  it('connects on "Authenticated" and ignores white-space lines', async () => {
    const n = fakeNative();
    await startAs(n, 1);
    expect(n.spawnArgs()).toEqual(['--kill', '--host', 'api.quellmoth.com']);
    n.output(1, '   ');
    n.output(1, '✓ Authenticated as someone');
    expect(n.sup.getBridgeStatus()).toBe('connected');
    // whoami's device id is a change the listeners hear with the unchanged status.
    expect(n.statuses).toEqual(['disconnected', 'connecting', 'connecting', 'connected']);
    expect(n.sup.localBridgeDeviceId()).toBe('dev_123');
    await vi.advanceTimersByTimeAsync(25_000);
    expect(n.errors).toEqual([]); // the connect limit was cancelled
  });

  it('follows the connection to the backend: lost, back again, and given up', async () => {
    const n = fakeNative();
    await startAs(n, 1);
    n.output(1, '✓ Authenticated');
    // A line that merely mentions a reconnection in passing changes nothing.
    n.output(1, 'shell: Reconnecting in 5s is what the script said');
    expect(n.sup.getBridgeStatus()).toBe('connected');
    for (const line of ['Disconnected by server (code=1011): going away.', 'Connection failed: connection refused.', 'Reconnecting in 2s (attempt 1/10)...']) {
      n.output(1, '✓ Authenticated');
      n.output(1, line);
      expect(n.sup.getBridgeStatus(), line).toBe('connecting');
    }
    // No connect limit while the bridge tries by itself.
    await vi.advanceTimersByTimeAsync(25_000);
    expect(n.calls.filter((c) => c.cmd === 'bridge_kill')).toEqual([]);
    n.output(1, '✓ Authenticated');
    expect(n.sup.getBridgeStatus()).toBe('connected');
    n.output(1, 'Connection failed: timed out.');
    n.output(1, 'Giving up after 10 attempts.');
    n.exit(1);
    expect(n.sup.getBridgeStatus()).toBe('disconnected');
    // The last four lines say what happened.
    expect(n.errors).toEqual(['PC connection lost: Reconnecting in 2s (attempt 1/10)...\n✓ Authenticated\nConnection failed: timed out.\nGiving up after 10 attempts.']);
  });

  it('follows an account switch: the running bridge leaves the old account and enrols for the new one', async () => {
    const n = fakeNative({ enrolledFor: 'u1', user: { isAnonymous: false, id: 'u2' } });
    await startAs(n, 1);
    n.output(1, '✓ Authenticated');
    // The same account again changes nothing.
    await n.sup.followAccount('u1');
    expect(n.calls.filter((c) => c.cmd === 'bridge_kill')).toEqual([]);

    const following = n.sup.followAccount('u2');
    await vi.waitFor(() => expect(n.calls.some((c) => c.cmd === 'bridge_spawn' && c.args?.['args'] !== undefined && (c.args['args'] as string[])[0] === 'login')).toBe(true));
    n.reply(2);
    await following;
    const cmds = n.calls.map((c) => [c.cmd, ...((c.args?.['args'] as string[] | undefined) ?? []).slice(0, 1)].join(' '));
    // Stopped, logged out, then enrolled with a minted token for the new account.
    expect(cmds.slice(cmds.indexOf('bridge_kill'))).toEqual(['bridge_kill', 'bridge_exec logout', 'bridge_exec whoami', 'bridge_spawn login']);
    expect(n.enrolledFor()).toBe('u2');
    expect(n.sup.localBridgeDeviceId()).toBe('');
  });

  it('an account switch while the bridge is stopped only removes the old credentials; a first account is recorded', async () => {
    const n = fakeNative({ enrolledFor: 'u1' });
    await n.sup.followAccount('u2');
    expect(n.calls.map((c) => c.cmd)).toEqual(['bridge_kill', 'bridge_exec']);
    expect(n.sup.getBridgeStatus()).toBe('disconnected');
    const fresh = fakeNative({ enrolledFor: null });
    await fresh.sup.followAccount('u3');
    expect(fresh.calls).toEqual([]);
    expect(fresh.enrolledFor()).toBe('u3');
  });

  it('accepts an exit that arrives before the spawn reply, reports once and stays stopped', async () => {
    const n = fakeNative();
    const started = n.sup.startBridge();
    await n.whenSpawning();
    n.output(1, 'error: backend refused');
    n.exit(1);
    n.reply(1);
    await started;
    expect(n.sup.getBridgeStatus()).toBe('disconnected');
    expect(n.errors).toEqual(['Bridge failed to start: error: backend refused']);
    n.output(1, 'Authenticated'); // the child is gone: its generation is no longer followed
    expect(n.sup.getBridgeStatus()).toBe('disconnected');
    await vi.advanceTimersByTimeAsync(25_000);
    expect(n.errors).toHaveLength(1);
  });

  it('ignores output and exit of a child stopped with stopBridge', async () => {
    const n = fakeNative();
    await startAs(n, 3);
    await n.sup.stopBridge();
    expect(n.calls.at(-1)?.cmd).toBe('bridge_kill');
    n.output(3, 'Authenticated');
    n.exit(3);
    expect(n.sup.getBridgeStatus()).toBe('disconnected');
    expect(n.errors).toEqual([]);
  });

  it('ignores a second start while connecting', async () => {
    const n = fakeNative();
    const first = n.sup.startBridge();
    await n.sup.startBridge();
    await n.whenSpawning();
    n.reply(1);
    await first;
    await n.sup.startBridge();
    expect(n.calls.filter((c) => c.cmd === 'bridge_spawn')).toHaveLength(1);
  });

  it('gives up after 20 s with the last four lines and kills the child', async () => {
    const n = fakeNative();
    await startAs(n, 1);
    for (const l of ['one', 'two', 'three', 'four', 'five']) n.output(1, l);
    await vi.advanceTimersByTimeAsync(19_999);
    expect(n.errors).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(n.errors).toEqual(['Bridge failed to start: no connection after 20s\ntwo\nthree\nfour\nfive']);
    expect(n.sup.getBridgeStatus()).toBe('disconnected');
    expect(n.calls.at(-1)?.cmd).toBe('bridge_kill');
  });

  it('exit while connected reports nothing; exit without lines while connecting has its own text', async () => {
    const n = fakeNative();
    let started = n.sup.startBridge();
    await n.whenSpawning();
    n.reply(1);
    await started;
    n.output(1, 'Authenticated');
    n.exit(1);
    expect(n.errors).toEqual([]);
    started = n.sup.startBridge();
    await vi.waitFor(() => expect(n.calls.filter((c) => c.cmd === 'bridge_spawn')).toHaveLength(2));
    n.reply(2);
    await started;
    n.exit(2, null);
    expect(n.errors).toEqual(['Bridge failed to start: the bridge exited without connecting']);
  });

  it.each([
    ['code null', { code: null, stdout: '', stderr: '' }],
    ['code 1', { code: 1, stdout: 'not logged in', stderr: '' }],
  ])('enrols with a minted token when whoami answers %s', async (_name, whoami) => {
    const n = fakeNative({ whoami, host: '127.0.0.1' });
    await startAs(n, 1);
    expect(n.spawnArgs()).toEqual(['login', '--token', 'enr_secret', '--host', '127.0.0.1', '--profile', 'dev']);
    expect(n.calls[0]).toEqual({ cmd: 'bridge_exec', args: { args: ['whoami', '--profile', 'dev'] } });
  });

  it('waits for a registered user before enrolling, and gives up after 120 s', async () => {
    const n = fakeNative({ whoami: { code: 1, stdout: '', stderr: '' }, user: { isAnonymous: true } });
    const started = n.sup.startBridge();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(n.calls.some((c) => c.cmd === 'bridge_spawn')).toBe(false);
    n.setSession({ user: { isAnonymous: false } });
    await vi.advanceTimersByTimeAsync(1_000);
    await n.whenSpawning();
    n.reply(1);
    await started;

    const m = fakeNative({ whoami: { code: 1, stdout: '', stderr: '' }, user: null });
    const failed = m.sup.startBridge().catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(122_000);
    expect(await failed).toBe('not signed in — cannot enroll bridge');
    expect(m.errors).toEqual(['Bridge failed to start: not signed in — cannot enroll bridge']);
    expect(m.sup.getBridgeStatus()).toBe('disconnected');
  });

  it('a failed spawn or whoami fails the start with its text', async () => {
    const n = fakeNative();
    const started = n.sup.startBridge().catch((e: unknown) => e);
    await n.whenSpawning();
    n.failSpawn('bridge daemon already running');
    expect(await started).toBe('bridge daemon already running');
    expect(n.errors).toEqual(['Bridge failed to start: bridge daemon already running']);
    const m = fakeNative({ whoami: new Error('exec failed') });
    await expect(m.sup.startBridge()).rejects.toThrow('exec failed');
    expect(m.sup.getBridgeStatus()).toBe('disconnected');
  });
});

describe('bridge helpers', () => {
  it.each([
    ['localhost', true],
    ['::1', true],
    ['[::1]', true],
    ['127.0.0.1', true],
    ['10.0.0.1', true],
    ['192.168.1.4', true],
    ['172.16.0.1', true],
    ['172.31.9.9', true],
    ['172.15.0.1', false],
    ['172.32.0.1', false],
    ['172.1x.0.1', false],
    ['api.quellmoth.com', false],
    ['1127.0.0.1', false],
  ])('private host %s is %s', (host, expected) => {
    expect(isPrivateHost(host)).toBe(expected);
  });

  it('reads the device id and masks the token', () => {
    expect(deviceIdFromWhoami('Logged in (id: abc) (id: def)')).toBe('abc');
    expect(deviceIdFromWhoami('Logged in (id: )')).toBe('');
    expect(deviceIdFromWhoami('Logged in')).toBe('');
    expect(maskArgs(['login', '--token', 'secret', '--host', 'h'])).toBe('login --token *** --host h');
  });
});
