// A background sign-in: the login started on the machine, its link or code read from its log,
// pasted values relayed to it, and the status polled until it reports the user signed in.
import { runForResult, stripTerminalCodes, type Machine } from '../../../lib/device';
import type { ToolEntry } from '../catalog/types';
import {
  START_LIMIT_MS,
  callbackCommand,
  pasteCodeCommand,
  probeCommand,
  readLogCommand,
  readProbe,
  removeFolderCommand,
  startCommand,
  startedFolder,
  stopCommand,
} from './background';
import { linkPatterns } from './kinds';
import { callbackUrl, pastedCode } from './relays';
import { checkToolStatus, readStatus, STATUS_LIMIT_MS } from './status';
import type { SignInHandle, SignInOptions, SignInState, ToolStatus } from './types';

export const LOG_READS = 20;
export const LOG_READ_MS = 1000;
export const POLL_MS = 3000;
export const POLLS_DEVICE_CODE = 100;
export const POLLS = 40;
export const PASTE_POLLS = 10;
export const PASTE_POLL_MS = 2000;

const running = new Map<string, SignInHandle>();

function firstMatch(patterns: string[], text: string): string | null {
  for (const p of patterns) {
    let re: RegExp;
    try {
      re = new RegExp(p, 'm');
    } catch {
      continue;
    }
    const m = re.exec(text);
    if (m) return m[1] ?? m[0];
  }
  return null;
}

const isWebLink = (url: string) => /^https?:\/\//i.test(url);

function defaultOpen(url: string) {
  window.open(url, '_blank', 'noopener,noreferrer');
}

class SignIn {
  private s: SignInState;
  private dir: string | null = null;
  private before: ToolStatus = { installed: true, authenticated: false, output: '', accounts: [] };
  private ended = false;
  private wake: (() => void) | null = null;
  // A value pasted before the login runs: kept, and relayed once it does.
  private early: { text: string; answers: ((message: string | null) => void)[] } | null = null;
  private resolveDone!: (s: SignInState) => void;
  readonly done = new Promise<SignInState>((r) => (this.resolveDone = r));

  constructor(
    private readonly machine: Machine,
    private readonly key: string,
    private readonly entry: ToolEntry,
    private readonly opts: SignInOptions,
  ) {
    this.s = { phase: 'starting', link: null, code: null, sessionId: null, paste: entry.oauthCallbackPort ? 'redirect' : entry.stdinPaste ? 'code' : null, error: null };
  }

  state = (): SignInState => this.s;

  private set(patch: Partial<SignInState>) {
    if (this.ended) return;
    this.s = { ...this.s, ...patch };
    this.opts.onChange?.(this.s);
  }

  private run(cmd: string, limitMs = START_LIMIT_MS) {
    return runForResult(this.machine, cmd, limitMs, this.opts.projectId);
  }

  // Waits, or less when the sign-in ends meanwhile.
  private sleep(ms: number) {
    return new Promise<void>((resolve) => {
      const t = setTimeout(() => {
        this.wake = null;
        resolve();
      }, ms);
      this.wake = () => {
        clearTimeout(t);
        resolve();
      };
    });
  }

  private async finish(phase: 'done' | 'failed' | 'cancelled', error: string | null = null) {
    if (this.ended) return;
    this.set({ phase, error });
    this.ended = true;
    this.wake?.();
    const early = this.early;
    this.early = null;
    early?.answers.forEach((answer) => answer(phase === 'done' ? null : this.s.error));
    const dir = this.dir;
    if (phase === 'done') {
      if (dir) await this.run(removeFolderCommand(dir));
      await this.opts.rescan?.().catch(() => undefined);
    } else {
      await this.run(stopCommand(this.entry, dir));
    }
    this.resolveDone(this.s);
  }

  async start() {
    const label = this.entry.label;
    this.before = (await checkToolStatus(this.machine, this.key, this.entry, this.opts.projectId)) ?? this.before;
    if (this.ended) return;
    const started = await this.run(startCommand(this.entry));
    this.dir = started ? startedFolder(started.stdout) : null;
    if (!this.dir) return this.finish('failed', `${label} sign-in failed.`);
    if (this.ended) return void (await this.run(stopCommand(this.entry, this.dir)));
    this.set({ phase: 'waiting' });
    this.relayEarlyPaste();
    if (!(await this.readLink())) return;
    await this.pollCompletion(this.entry.deviceCodePattern ? POLLS_DEVICE_CODE : POLLS, POLL_MS, 'Sign-in timed out. Try again.');
  }

  // Reads the log until the link (and, for a device-code tool, the code) shows; false when the
  // sign-in ended meanwhile.
  private async readLink(): Promise<boolean> {
    const links = linkPatterns(this.entry);
    const codePattern = this.entry.deviceCodePattern;
    if (links.length === 0 && !codePattern) return true;
    for (let i = 0; i < LOG_READS && !this.ended; i++) {
      const out = await this.run(readLogCommand(this.dir!));
      if (this.ended) return false;
      const log = stripTerminalCodes(out?.stdout ?? '');
      const sessionId = this.entry.sessionIdPattern ? firstMatch([this.entry.sessionIdPattern], log) : null;
      if (sessionId && sessionId !== this.s.sessionId) this.set({ sessionId });
      const found = firstMatch(links, log);
      const link = found && isWebLink(found) ? found : null;
      if (codePattern) {
        const code = firstMatch([codePattern], log);
        if (code) {
          this.set({ phase: 'browser', code, link });
          return true;
        }
      } else if (link) {
        this.set({ phase: 'browser', link });
        (this.opts.openLink ?? defaultOpen)(link);
        return true;
      }
      await this.sleep(LOG_READ_MS);
    }
    if (this.ended) return false;
    await this.finish('failed', `${this.entry.label} did not print a sign-in ${codePattern ? 'code' : 'link'}. Try again.`);
    return false;
  }

  // One look at the login and the status: true once signed in (the sign-in is then done).
  private async probe(): Promise<boolean> {
    const out = await this.run(probeCommand(this.key, this.entry), STATUS_LIMIT_MS);
    if (this.ended || !out) return false;
    const { alive, output } = readProbe(out.stdout);
    const status = readStatus(this.entry, out.exitCode, output);
    if (!status) return false;
    this.opts.onStatus?.(status);
    const newAccount = status.accounts.some((a) => !this.before.accounts.includes(a));
    const signedIn = this.entry.statusCmd ? status.authenticated && (!alive || !this.before.authenticated || newAccount) : status.installed && !alive;
    if (signedIn) {
      await this.finish('done');
      return true;
    }
    if (this.entry.statusCmd && !alive && !this.entry.loginNoBrowser) {
      await this.finish('failed', `${this.entry.label} sign-in failed.`);
    }
    return false;
  }

  // Polls `tries` times, `ms` apart; `timedOut` ends the sign-in when none succeeded, or null to
  // leave it running (a paste's shorter poll).
  private async pollCompletion(tries: number, ms: number, timedOut: string | null): Promise<boolean> {
    for (let i = 0; i < tries && !this.ended; i++) {
      await this.sleep(ms);
      if (this.ended) break;
      if (await this.probe()) return true;
    }
    if (timedOut) await this.finish('failed', timedOut);
    return this.s.phase === 'done';
  }

  private relayEarlyPaste() {
    const early = this.early;
    if (!early) return;
    this.early = null;
    void this.paste(early.text).then((message) => early.answers.forEach((answer) => answer(message)));
  }

  async paste(text: string): Promise<string | null> {
    if (this.ended) return this.s.phase === 'done' ? null : this.s.error;
    if (!this.dir || this.s.phase === 'starting') {
      // The last value typed is the one that counts; every submit hears its outcome.
      return new Promise((answer) => {
        this.early = { text, answers: [...(this.early?.answers ?? []), answer] };
      });
    }
    const code = this.s.paste === 'code';
    const failed = code ? "That code didn't complete the sign-in. Try again." : "That link didn't complete the sign-in. Try pasting it again.";
    let cmd: string | null = null;
    if (this.dir && code) {
      const value = pastedCode(text);
      cmd = value ? pasteCodeCommand(this.dir, value) : null;
    } else if (this.entry.oauthCallbackPort) {
      const url = callbackUrl(text, this.s.link, this.entry.oauthCallbackPort);
      cmd = url ? callbackCommand(url) : null;
    }
    if (!cmd) return failed;
    const back = this.s.phase;
    this.set({ phase: 'completing' });
    await this.run(cmd);
    if (await this.pollCompletion(PASTE_POLLS, PASTE_POLL_MS, null)) return null;
    if (this.ended) return this.s.phase === 'done' ? null : this.s.error;
    this.set({ phase: back });
    return failed;
  }

  async cancel() {
    await this.finish('cancelled');
  }

  async fail() {
    await this.finish('failed', `${this.entry.label} sign-in failed.`);
  }
}

// Starts a background sign-in, or answers the one that runs for this tool on this machine.
export function startSignIn(machine: Machine, key: string, entry: ToolEntry, opts: SignInOptions = {}): SignInHandle {
  const id = `${machine.kind}\u0000${machine.id}\u0000${key}`;
  const existing = running.get(id);
  if (existing) return existing;
  const run = new SignIn(machine, key, entry, opts);
  const handle: SignInHandle = { state: run.state, paste: (t) => run.paste(t), cancel: () => run.cancel(), done: run.done };
  running.set(id, handle);
  void run.done.finally(() => running.delete(id));
  void run.start().catch(() => run.fail());
  opts.onChange?.(run.state());
  return handle;
}
