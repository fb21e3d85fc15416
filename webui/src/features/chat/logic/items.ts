// From shown messages to what the column draws: messages standing alone or groups of tool-only
// messages, the turns they make up with each turn's fork point and footer, compaction dividers
// and hand-over markers.
import type { Block, Message } from '../../../lib/api/router';
import { isGroupableType } from '../../../entities/blocks';
import { childBlocks, hasAttachments, isAgent, visibleBlocks, type ReasoningRule } from './messages';

export interface GroupEntry {
  messageId: string;
  block: Block;
  children: Block[];
}
export type ChatItem =
  | { kind: 'message'; key: string; message: Message }
  | { kind: 'group'; key: string; messages: Message[]; entries: GroupEntry[] };

const TERMINAL_BAD = new Set(['AWAITING_APPROVAL', 'DENIED', 'ERROR']);

function groupableBlock(b: Block, children: Map<string, Block[]>): boolean {
  if (!isGroupableType(b.type) || !b.generationCompleted || TERMINAL_BAD.has(String(b.status ?? ''))) return false;
  if ((children.get(b.id)?.length ?? 0) > 0) return false;
  if (b.type === 'bash') {
    if (Array.isArray(b.launchedTodoIds) && b.launchedTodoIds.length > 0) return false;
    const cmd = typeof b.cmd === 'string' ? b.cmd : typeof b.content === 'string' ? b.content : '';
    if (!cmd.trim() || cmd.includes('\n')) return false;
    if (cmd.trim().split(/\s+/)[0] === 'cd') return false;
  }
  return true;
}

export function isToolOnly(m: Message, rule: ReasoningRule): boolean {
  if (!isAgent(m) || (typeof m.content === 'string' && m.content.trim()) || hasAttachments(m) || m.systemPrompt) return false;
  const visible = visibleBlocks(m, rule);
  if (visible.length === 0) return false;
  const children = childBlocks(m);
  return visible.every((b) => groupableBlock(b, children));
}

// `breaks` holds the ids of messages that a compaction divider stands before; a divider ends a run.
export function groupItems(messages: Message[], rule: ReasoningRule, enabled: boolean, breaks: Set<string> = new Set()): ChatItem[] {
  const single = (m: Message): ChatItem => ({ kind: 'message', key: m.id, message: m });
  if (!enabled) return messages.map(single);
  const out: ChatItem[] = [];
  let run: Message[] = [];
  const flush = () => {
    const blocks = run.reduce((n, m) => n + visibleBlocks(m, rule).length, 0);
    if (run.length > 0 && blocks >= 2) {
      const entries = run.flatMap((m) => {
        const children = childBlocks(m);
        return visibleBlocks(m, rule).map((b) => ({ messageId: m.id, block: b, children: children.get(b.id) ?? [] }));
      });
      out.push({ kind: 'group', key: `group-${run[0]!.id}`, messages: run, entries });
    } else out.push(...run.map(single));
    run = [];
  };
  for (const m of messages) {
    if (breaks.has(m.id)) flush();
    if (isToolOnly(m, rule)) run.push(m);
    else {
      flush();
      out.push(single(m));
    }
  }
  flush();
  return out;
}

export const itemMessages = (item: ChatItem): Message[] => (item.kind === 'group' ? item.messages : [item.message]);

const hasText = (m: Message) =>
  (typeof m.content === 'string' && m.content.trim().length > 0) || (m.blocks ?? []).some((b) => b.type === 'text' && typeof b.content === 'string' && b.content.trim().length > 0);

const reasoningOnly = (m: Message) => !m.content && !m.runMeta && (m.blocks ?? []).length > 0 && (m.blocks ?? []).every((b) => b.type === 'reason');

export interface Turn {
  user: Message | null;
  agents: Message[];
  forkPointId: string | null;
  lastItemKey: string;
  showFooter: boolean;
}

// Turns in the order drawn; a turn's footer stands after its last item.
export function turnsOf(items: ChatItem[]): Turn[] {
  const turns: Turn[] = [];
  let cur: Turn | null = null;
  const finish = () => {
    if (cur) {
      cur.showFooter = cur.agents.some((m) => hasText(m) || !!m.runMeta);
      turns.push(cur);
    }
  };
  for (const item of items) {
    if (item.kind === 'message' && !isAgent(item.message)) {
      finish();
      cur = { user: item.message, agents: [], forkPointId: null, lastItemKey: item.key, showFooter: false };
      continue;
    }
    cur ??= { user: null, agents: [], forkPointId: null, lastItemKey: item.key, showFooter: false };
    cur.lastItemKey = item.key;
    if (item.kind === 'group') {
      cur.agents.push(...item.messages);
      const last = item.entries[item.entries.length - 1];
      cur.forkPointId = last?.messageId ?? cur.forkPointId;
    } else {
      cur.agents.push(item.message);
      if (!reasoningOnly(item.message)) cur.forkPointId = item.message.id;
    }
  }
  finish();
  return turns;
}

// The whole answer of a turn as one text: each message's content and then its blocks' contents,
// pieces and messages separated by blank lines.
export function turnText(agents: Message[]): string {
  const texts = agents
    .map((m) => {
      const pieces = [typeof m.content === 'string' ? m.content.trim() : '', ...(m.blocks ?? []).map((b) => (typeof b.content === 'string' ? b.content : ''))].filter(
        (p) => p.length > 0,
      );
      return pieces.join('\n\n');
    })
    .filter((t) => t.length > 0);
  return texts.join('\n\n');
}

// The user messages whose sender differs from the previous user message's sender. A snippet's
// message is nobody taking over.
export function handOvers(messages: Message[]): Set<string> {
  const out = new Set<string>();
  let prev: string | null | undefined;
  let seen = false;
  for (const m of messages) {
    if (isAgent(m) || m.origin === 'snippet') continue;
    const sender = m.userId ?? null;
    if (seen && sender !== prev) out.add(m.id);
    prev = sender;
    seen = true;
  }
  return out;
}
