// The rules the column applies to a todo's messages and blocks before drawing anything.
import type { Block, Message, TodoDetail } from '../../../lib/api/router';

export type ChatTodo = TodoDetail & { messageIds?: string[]; hasMoreMessages?: boolean; isPublic?: boolean; kind?: string };
export type ThinkingSetting = 'all' | 'last' | string;

// Where each of the todo's messages stands, as indices into `todo.messages`: in the order of
// `messageIds`, then the messages the list does not name yet (just streamed in) in the order they
// arrived. A message named twice stands once, at its first place, as the last copy of it.
export function messageOrder(todo: ChatTodo): number[] {
  const ids = todo.messageIds;
  if (!ids || ids.length === 0) return todo.messages.map((_, i) => i);
  const byId = new Map(todo.messages.map((m, i) => [m.id, i]));
  const out: number[] = [];
  const named = new Set<string>();
  for (const id of ids) {
    const i = byId.get(id);
    if (i !== undefined && !named.has(id)) {
      out.push(i);
      named.add(id);
    }
  }
  todo.messages.forEach((m, i) => {
    if (!named.has(m.id)) out.push(i);
  });
  return out;
}

export const orderedMessages = (todo: ChatTodo): Message[] => messageOrder(todo).map((i) => todo.messages[i]!);

export const isPlaceholder = (m: Message) => m.scheduledTimestamp === 1 && !m.content;

// Of the todo's messages in order, those the column draws.
export const topLevelMessages = (ordered: Message[]): Message[] => ordered.filter((m) => !m.parentBlockId && !isPlaceholder(m));

// A message the realtime layer created from a stream start carries no role yet: it is the agent's.
export const isAgent = (m: Message) => m.role !== 'user';

const text = (v: unknown) => (typeof v === 'string' ? v : '');

// A message's weight against the window's character limit.
export function messageSize(m: Message): number {
  let n = text(m.content).length;
  for (const b of m.blocks ?? []) {
    const len = text(b.content).length;
    if (b.type === 'text') n += len;
    else if (b.type === 'edit') n += Math.max(len + 200, 400);
    else n += Math.max(len, 100);
  }
  return n;
}

export interface ReasoningRule {
  setting: ThinkingSetting;
  lastAgentId: string | null;
}

export function reasoningShown(rule: ReasoningRule, m: Message): boolean {
  if (rule.setting === 'all') return true;
  if (rule.setting === 'last' || rule.setting === undefined) return m.id === rule.lastAgentId;
  return false;
}

export function isVisibleBlock(b: Block, m: Message, rule: ReasoningRule): boolean {
  if (b.parentBlockId) return false;
  if (b.type !== 'reason') return true;
  if (!b.generationCompleted) return true;
  return reasoningShown(rule, m) && text(b.content).length > 0;
}

export const visibleBlocks = (m: Message, rule: ReasoningRule) => (m.blocks ?? []).filter((b) => isVisibleBlock(b, m, rule));

export function childBlocks(m: Message): Map<string, Block[]> {
  const out = new Map<string, Block[]>();
  for (const b of m.blocks ?? []) {
    if (!b.parentBlockId) continue;
    const list = out.get(b.parentBlockId);
    if (list) list.push(b);
    else out.set(b.parentBlockId, [b]);
  }
  return out;
}

export const lastAgentId = (messages: Message[]): string | null => {
  for (let i = messages.length - 1; i >= 0; i--) if (isAgent(messages[i]!)) return messages[i]!.id;
  return null;
};

export const hasAttachments = (m: Message) => Array.isArray(m.attachments) && (m.attachments as unknown[]).length > 0;
