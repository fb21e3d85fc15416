// The process arguments of the desktop application, read once per run: sign-in links, the
// folders to work in and options.
import { create } from 'zustand';
import { createLogger } from '../../lib/logger';

// A parse error may quote the link, and a link may carry a sign-in token: log only its kind.
const kind = (e: unknown) => (e instanceof Error ? e.name : 'error');

const log = createLogger('cli-args');

export type OptionValue = string | boolean | string[];

export interface CliArgs {
  deepLink?: string;
  token?: string;
  verifyEmail?: string;
  verifyOtp?: string;
  magicLinkUrl?: string;
  workspacePath?: OptionValue;
  host?: OptionValue;
  cookies?: OptionValue;
  devtools?: OptionValue;
  pwd?: OptionValue;
  [option: string]: OptionValue | undefined;
}

const SHORT: Record<string, string> = { w: 'workspacePath', h: 'host', c: 'cookies', d: 'devtools', m: 'magicLinkUrl' };
const SCHEME = 'quellmoth://';

function readDeepLink(arg: string, out: CliArgs): void {
  out.deepLink = arg;
  if (arg.includes('/auth/login?')) {
    try {
      const token = new URL(arg).searchParams.get('token');
      if (token) out.token = token;
      else log.warn('No token parameter found in deep link');
    } catch (e) {
      log.error('Failed to parse deep link URL:', kind(e));
    }
  } else if (arg.includes('/auth/verify?')) {
    try {
      const q = new URL(arg).searchParams;
      const email = q.get('email');
      const code = q.get('code');
      if (email && code) {
        out.verifyEmail = email;
        out.verifyOtp = code;
      } else log.warn('auth/verify deep link missing email or code');
    } catch (e) {
      log.error('Failed to parse auth/verify deep link URL:', kind(e));
    }
  }
}

function readMagicLink(arg: string, out: CliArgs): void {
  out.magicLinkUrl = arg;
  try {
    const token = new URL(arg).searchParams.get('token');
    if (token) out.token = token;
  } catch (e) {
    log.error('Failed to parse magic link:', kind(e));
  }
}

function addOption(out: CliArgs, name: string, value: string | true): void {
  const prev = out[name];
  if (prev === undefined) out[name] = value;
  else {
    const list = Array.isArray(prev) ? prev : [String(prev)];
    out[name] = [...list, String(value)];
  }
}

// `argv` without the program path.
export function parseCliArgs(argv: string[]): CliArgs {
  const out: CliArgs = {};
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i]!;
    if (arg.startsWith(SCHEME)) {
      readDeepLink(arg, out);
      continue;
    }
    if (arg.startsWith('https://') && arg.includes('auth?token=')) {
      readMagicLink(arg, out);
      continue;
    }
    let name: string | undefined;
    if (arg.startsWith('--') && arg.length > 2) name = arg.slice(2);
    else if (arg.length === 2 && arg.startsWith('-')) {
      name = SHORT[arg[1]!];
      if (!name) continue;
    } else continue;
    const next = argv[i + 1];
    if (next !== undefined && !next.startsWith('-') && !next.startsWith(SCHEME)) {
      i++;
      if (name === 'magicLinkUrl') readMagicLink(next, out);
      else addOption(out, name, next);
    } else if (name !== 'magicLinkUrl') {
      addOption(out, name, true);
    }
  }
  return out;
}

export function optionList(value: OptionValue | undefined): string[] {
  if (value === undefined || typeof value === 'boolean') return [];
  return Array.isArray(value) ? value : [value];
}

interface CliArgsState {
  args: CliArgs | null;
  processed: boolean;
  setArgs(args: CliArgs): void;
}

export const useCliArgs = create<CliArgsState>()((set) => ({
  args: null,
  processed: false,
  setArgs: (args) => set({ args, processed: true }),
}));

export function cliArgs(): CliArgs | null {
  return useCliArgs.getState().args;
}
