// "@name rest" at the start of a message names a command of the agent's first workspace: the
// command's file (without its front matter) is sent instead, with "$ARGUMENTS" standing for the
// rest of the message.
import { createLogger } from '../../../lib/logger';
import { quotePosix } from '../../../lib/shell/quote';

const log = createLogger('composer');

export interface Workspace {
  kind: 'device' | 'edge';
  id: string;
  folders: string[];
}

export interface Skill {
  name: string;
  kind: string; // "command" or "skill"
  path: string;
  scope?: string; // "repository" wins over any other
}

export interface ExpandContext {
  workspace: Workspace | null;
  listSkills(w: Workspace): Promise<Skill[]>;
  readFile(w: Workspace, path: string): Promise<string | null>;
}

const COMMAND = /^@([A-Za-z0-9_./-]+)[ \t]*/;
const FRONT_MATTER = /^---\r?\n(?:[\s\S]*?\r?\n)?---[ \t]*(?:\r?\n|$)/;

export function commandBody(file: string): string {
  return file.replace(/^\uFEFF/, '').replace(FRONT_MATTER, '').trimStart();
}

// The rest is put in by a function, so "$&", "$1" or "$$" in what the user typed stay as typed.
export const fillArguments = (body: string, rest: string) => body.replace(/\$ARGUMENTS\b/g, () => rest);

export function pickCommand(skills: readonly Skill[], name: string): Skill | null {
  const wanted = name.toLowerCase();
  const matches = skills.filter((s) => s.kind === 'command' && s.name.toLowerCase() === wanted);
  return matches.find((s) => s.scope === 'repository') ?? matches[0] ?? null;
}

// The name of the command a text starts with, if it starts with one.
export const commandName = (text: string): string | null => COMMAND.exec(text)?.[1] ?? null;

class Cancelled extends Error {}

// `work` unless `signal` aborts first. The machine's answer may still come; it is then ignored.
function unlessAborted<T>(work: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return work;
  if (signal.aborted) return Promise.reject(new Cancelled());
  return new Promise<T>((resolve, reject) => {
    const stop = () => reject(new Cancelled());
    signal.addEventListener('abort', stop, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', stop));
  });
}

// `signal` cancels waiting for the machine: the text comes back unchanged at once.
export async function expandCommand(text: string, ctx: ExpandContext, signal?: AbortSignal): Promise<string> {
  const m = COMMAND.exec(text);
  if (!m || !ctx.workspace) return text;
  const name = m[1]!;
  const workspace = ctx.workspace;
  try {
    const command = pickCommand(await unlessAborted(ctx.listSkills(workspace), signal), name);
    if (!command) return text;
    const file = await unlessAborted(ctx.readFile(workspace, command.path), signal);
    if (!file) {
      log.warn(`command '${name}' read failed: no content`);
      return text;
    }
    return fillArguments(commandBody(file), text.slice(m[0].length));
  } catch (e) {
    if (e instanceof Cancelled) {
      log.info(`command '${name}' expansion cancelled`);
      return text;
    }
    log.warn(`command '${name}' expansion failed:`, e);
    return text;
  }
}

// The shell command that reads a command's file on a device.
export const catCommand = (path: string) => `cat -- ${quotePosix(path)}`;
