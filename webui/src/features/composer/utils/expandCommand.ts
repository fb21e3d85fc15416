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

export async function expandCommand(text: string, ctx: ExpandContext): Promise<string> {
  const m = COMMAND.exec(text);
  if (!m || !ctx.workspace) return text;
  const name = m[1]!;
  try {
    const command = pickCommand(await ctx.listSkills(ctx.workspace), name);
    if (!command) return text;
    const file = await ctx.readFile(ctx.workspace, command.path);
    if (!file) {
      log.warn(`command '${name}' read failed: no content`);
      return text;
    }
    return fillArguments(commandBody(file), text.slice(m[0].length));
  } catch (e) {
    log.warn(`command '${name}' expansion failed:`, e);
    return text;
  }
}

// The shell command that reads a command's file on a device.
export const catCommand = (path: string) => `cat -- ${quotePosix(path)}`;
