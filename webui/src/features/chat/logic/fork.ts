// A fork hands the conversation up to a point over to a new todo through the command line tools.
import { quotePosix } from '../../../lib/shell/quote';

export const FORK_PREAMBLE = 'Run this command. Do not add commentary, do not modify the command — execute it as-is using the Bash tool, then stop.';
export const DEFAULT_FOCUS = 'Continue this conversation from where it left off.';
export const FORK_ALLOW_RULES = ['device:BASH(cmd: qlm-cli *)', 'device:BASH(cmd: qlm-handoff *)'];

// `position` is the fork point's index in messageIds plus 1; 0 leaves the "@:" part out.
export function forkContent(todoId: string, position: number, focus: string): string {
  const at = position > 0 ? `@:${position}` : '';
  const what = focus.trim() || DEFAULT_FOCUS;
  return `${FORK_PREAMBLE}\n\nqlm-cli --inspect ${todoId}${at} | qlm-handoff ${quotePosix(what)} | qlm-cli`;
}

// Each message's position: `ids` holds every message of the todo in order (messageIds, then what
// streamed in after them).
export function forkPositions(ids: string[]): ReadonlyMap<string, number> {
  const out = new Map<string, number>();
  ids.forEach((id, i) => out.has(id) || out.set(id, i + 1));
  return out;
}
export const forkPosition = (positions: ReadonlyMap<string, number>, forkPointId: string | null) => (forkPointId ? (positions.get(forkPointId) ?? 0) : 0);
