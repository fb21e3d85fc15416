// The web UI's side of the bridge child: decides when it runs, which arguments it gets, and when
// this machine counts as connected. The native side numbers each start with a generation; the
// acceptance rule below keeps an older child's events away from a newer start.
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { maskArgs, deviceIdFromWhoami, hostArgs, profileArgs } from './privateHost';
import type { NativeCommand, NativeEventName } from '../../lib/desktop/ipc';

export type BridgeStatus = 'disconnected' | 'connecting' | 'connected';

export const CONNECTED_MARKER = 'Authenticated';
// The lines the bridge prints when it has lost the backend (it then reconnects by itself, and
// prints "Authenticated" again once it is back): this machine is not reachable meanwhile.
export const LOST_MARKER = /^(Disconnected by server\b|Connection failed:|Reconnecting in \d+s\b)/;
export const CONNECT_LIMIT_MS = 20_000;
export const KEPT_LINES = 4;
export const SIGN_IN_WAIT_MS = 120_000;
export const SIGN_IN_POLL_MS = 1_000;

export interface BridgeExecResult {
  code: number | null;
  stdout: string;
  stderr: string;
}

interface OutputPayload {
  generation: number;
  line: string;
}
interface ExitPayload {
  generation: number;
  code: number | null;
}

// The native commands the supervisor calls.
export type BridgeCommand = Extract<NativeCommand, 'bridge_exec' | 'bridge_spawn' | 'bridge_kill'>;
// The native events it follows.
export type BridgeEvent = Extract<NativeEventName, 'bridge-output' | 'bridge-exit'>;

export interface SupervisorDeps {
  invoke(cmd: BridgeCommand, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: BridgeEvent, handler: (payload: unknown) => void): Promise<unknown>;
  backendHost(): string;
  readSession(): Promise<{ user?: { id?: string; isAnonymous?: boolean | null } | null } | null>;
  mintEnrollToken(): Promise<{ token: string }>;
  showError(title: string, text: string): void;
  // Whose account this machine was enrolled for (kept across runs); null when not known.
  enrolledUser?: { read(): string | null; write(userId: string | null): void };
  now?(): number;
  sleep?(ms: number): Promise<void>;
}

export function createBridgeSupervisor(deps: SupervisorDeps) {
  const log = createLogger('bridge');
  const now = deps.now ?? (() => Date.now());
  const sleep = deps.sleep ?? ((ms: number) => new Promise<void>((r) => setTimeout(r, ms)));

  let status: BridgeStatus = 'disconnected';
  let currentGeneration = 0;
  let highestSpawned = 0;
  let highestExited = 0;
  let starting = false;
  let recentLines: string[] = [];
  // Connected once, then the bridge reported that it lost the backend.
  let lost = false;
  let localDeviceId = '';
  let connectTimer: ReturnType<typeof setTimeout> | null = null;
  const listeners = new Set<(s: BridgeStatus) => void>();
  let registration: Promise<void> | null = null;

  function notify(): void {
    for (const l of [...listeners]) l(status);
  }

  function clearTimer(): void {
    if (connectTimer !== null) {
      clearTimeout(connectTimer);
      connectTimer = null;
    }
  }

  function setStatus(next: BridgeStatus): void {
    if (next === status) return;
    status = next;
    if (next !== 'connecting') clearTimer();
    notify();
  }

  function accepted(generation: number): boolean {
    return generation === currentGeneration || (starting && generation > highestSpawned);
  }

  function reportFailure(text: string): void {
    log.error(`bridge failed to start: ${text}`);
    deps.showError('Bridge failed to start', text);
  }

  async function checkEnrolment(): Promise<boolean> {
    const reply = (await deps.invoke('bridge_exec', {
      args: ['whoami', ...profileArgs(deps.backendHost())],
    })) as BridgeExecResult | null;
    const enrolled = reply?.code === 0;
    const id = enrolled ? deviceIdFromWhoami(reply?.stdout ?? '') : '';
    if (id !== localDeviceId) {
      localDeviceId = id;
      notify();
    }
    return enrolled;
  }

  function onOutput(raw: unknown): void {
    const p = raw as OutputPayload;
    if (!p || typeof p.generation !== 'number' || !accepted(p.generation)) return;
    const line = String(p.line ?? '').trim();
    if (!line) return;
    recentLines.push(line);
    if (recentLines.length > KEPT_LINES) recentLines = recentLines.slice(-KEPT_LINES);
    log.info(`bridge: ${line}`);
    if (line.includes(CONNECTED_MARKER)) {
      lost = false;
      setStatus('connected');
      if (!localDeviceId) {
        checkEnrolment().catch((e) => log.warn('whoami after connecting failed:', e));
      }
    } else if (status === 'connected' && LOST_MARKER.test(line)) {
      // No connect limit here: the bridge's own attempts end it, by connecting or by exiting.
      lost = true;
      setStatus('connecting');
    }
  }

  function onExit(raw: unknown): void {
    const p = raw as ExitPayload;
    if (!p || typeof p.generation !== 'number' || !accepted(p.generation)) return;
    currentGeneration = 0;
    highestExited = Math.max(highestExited, p.generation);
    if (lost) {
      log.error(`bridge lost the backend: ${recentLines.join('\n')}`);
      deps.showError('PC connection lost', recentLines.length ? recentLines.join('\n') : 'the bridge exited');
    } else if (status === 'connecting') {
      reportFailure(recentLines.length ? recentLines.join('\n') : 'the bridge exited without connecting');
    }
    lost = false;
    setStatus('disconnected');
  }

  function register(): Promise<void> {
    // A failed registration is forgotten, so the next start tries again.
    registration ??= Promise.all([
      deps.listen('bridge-output', onOutput),
      deps.listen('bridge-exit', onExit),
    ]).then(
      () => undefined,
      (e: unknown) => {
        registration = null;
        throw e;
      },
    );
    return registration;
  }

  async function buildArgs(): Promise<string[]> {
    const host = deps.backendHost();
    const tail = [...hostArgs(host), ...profileArgs(host)];
    if (await checkEnrolment()) return ['--kill', ...tail];
    const began = now();
    for (;;) {
      const session = await deps.readSession().catch(() => null);
      if (session?.user && !session.user.isAnonymous) {
        deps.enrolledUser?.write(session.user.id ?? null);
        break;
      }
      if (now() - began > SIGN_IN_WAIT_MS) throw new Error('not signed in — cannot enroll bridge');
      await sleep(SIGN_IN_POLL_MS);
    }
    const { token } = await deps.mintEnrollToken();
    log.info('enrolling bridge device with minted token');
    return ['login', '--token', token, ...tail];
  }

  async function stopBridge(): Promise<void> {
    log.info(`stopBridge() called (status=${status}, generation=${currentGeneration})`);
    currentGeneration = 0;
    lost = false;
    setStatus('disconnected');
    try {
      await deps.invoke('bridge_kill');
    } catch {
      /* nothing to report: the child is gone or going either way */
    }
  }

  async function startBridge(): Promise<void> {
    log.info(`startBridge() called (status=${status}, generation=${currentGeneration}, starting=${starting})`);
    if (currentGeneration !== 0 || starting) {
      log.warn('startBridge() ignored: a bridge is already running or starting');
      return;
    }
    starting = true;
    setStatus('connecting');
    try {
      await register();
      const args = await buildArgs();
      log.info(`spawning embedded bridge: ${maskArgs(args)}`);
      recentLines = [];
      const generation = Number(await deps.invoke('bridge_spawn', { args }));
      if (!Number.isFinite(generation) || generation <= 0) throw new Error(`bridge_spawn gave no generation`);
      highestSpawned = Math.max(highestSpawned, generation);
      currentGeneration = generation > highestExited ? generation : 0;
      clearTimer();
      // The child may already have exited and been reported; then there is nothing to time.
      if (status === 'connecting') {
        connectTimer = setTimeout(() => {
          connectTimer = null;
          if (status !== 'connecting') return;
          const lines = recentLines.length ? `\n${recentLines.join('\n')}` : '';
          reportFailure(`no connection after 20s${lines}`);
          void stopBridge();
        }, CONNECT_LIMIT_MS);
      }
    } catch (e) {
      currentGeneration = 0;
      setStatus('disconnected');
      reportFailure(errorText(e));
      throw e;
    } finally {
      starting = false;
    }
  }

  // Another account signed in: the machine leaves the account it was enrolled for (its
  // credentials are removed) and, when the bridge was running, enrols for the new one.
  async function followAccount(userId: string): Promise<void> {
    const enrolledFor = deps.enrolledUser?.read() ?? null;
    if (enrolledFor === userId) return;
    if (enrolledFor === null) {
      // Enrolled before anyone was recorded, or never: taken as this account's.
      deps.enrolledUser?.write(userId);
      return;
    }
    log.info('another account signed in: the bridge follows it');
    const wasRunning = currentGeneration !== 0 || starting || status !== 'disconnected';
    await stopBridge();
    const reply = (await deps.invoke('bridge_exec', { args: ['logout', ...profileArgs(deps.backendHost())] })) as BridgeExecResult | null;
    if (reply?.code !== 0) log.warn(`bridge logout failed: ${reply?.stderr ?? ''}`.trim());
    deps.enrolledUser?.write(null);
    if (localDeviceId) {
      localDeviceId = '';
      notify();
    }
    if (wasRunning) await startBridge();
  }

  return {
    startBridge,
    stopBridge,
    followAccount,
    subscribeBridgeStatus(listener: (s: BridgeStatus) => void): () => void {
      listeners.add(listener);
      listener(status);
      return () => {
        listeners.delete(listener);
      };
    },
    getBridgeStatus: () => status,
    localBridgeDeviceId: () => localDeviceId,
  };
}
