// A todo's chat as the todo page reads it: messages with their blocks, the files the agent
// changed, the sub-todos it launched, comments and compaction summaries; and one agent turn
// streamed to the frontends that watch the todo, as the service's agent would send it.
import { newId, publish } from './store.js';

export function chatState(s) {
  s.fileChanges ??= new Map(); // todoId -> [{path, originalContent, modifiedContent, blockId, edgeId}]
  s.comments ??= new Map(); // todoId -> [{id, messageId, authorId, authorName, content, createdAt, editedAt, quote, resolved}]
  s.summaries ??= new Map(); // todoId -> [{timestamp, messageIds, summary, outputTokens}]
  return s;
}

export const messageOut = (s, m) => {
  const { blockIds, ...rest } = m;
  return { ...rest, blocks: blockIds.map((b) => s.blocks.get(b)) };
};

export function todoPageFields(s, todo) {
  chatState(s);
  const children = [...s.todos.values()].filter((x) => x.parentTodoId === todo.id && x.status !== 'DELETED').sort((a, b) => b.createdAt - a.createdAt);
  return { fileChanges: s.fileChanges.get(todo.id) ?? [], children, latestLaunchedTodoId: children[0]?.id ?? null, isPublic: Boolean(todo.isPublic) };
}

export function olderMessages(s, todoId, before, limit) {
  const all = s.messages.get(todoId) ?? [];
  const end = before ? all.findIndex((m) => m.id === before) : all.length;
  const stop = end < 0 ? all.length : end;
  const from = Math.max(0, stop - limit);
  return { messages: all.slice(from, stop).map((m) => messageOut(s, m)), hasMore: from > 0 };
}

// `count` user and agent message pairs, each agent message `size` characters long.
export function addTurns(s, todoId, { count, size = 40, userId = null, at = Date.now() - count * 60_000 }) {
  const list = s.messages.get(todoId);
  if (!list) throw new Error(`no todo ${todoId}`);
  const ids = [];
  for (let i = 0; i < count; i++) {
    const u = { id: newId(), todoId, role: 'user', userId, content: `Question ${i + 1}`, createdAt: at + i * 60_000, blockIds: [] };
    const a = { id: newId(), todoId, role: 'assistant', content: '', createdAt: at + i * 60_000 + 30_000, blockIds: [] };
    const text = `Answer ${i + 1}. `.padEnd(size, 'x');
    const block = { id: newId(), todoId, messageId: a.id, type: 'text', content: text, status: 'COMPLETED', generationCompleted: true };
    s.blocks.set(block.id, block);
    a.blockIds.push(block.id);
    list.push(u, a);
    ids.push(u.id, a.id);
  }
  return ids;
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms));

// One agent turn: "todo:msg_start", a text block's start, `chunks` chunks of text, its end and
// "todo:msg_done". The message is also kept, so a later todo.get holds the whole turn. With
// `everyMs` 0 the chunks go out back to back (the whole turn in one go).
export async function streamTurn(s, todoId, { chunks = 20, chunk = 'word ', everyMs = 20, blockType = 'text' } = {}) {
  const list = s.messages.get(todoId);
  if (!list) throw new Error(`no todo ${todoId}`);
  const messageId = newId();
  const blockId = newId();
  const audience = { todoId };
  const block = { id: blockId, todoId, messageId, type: blockType, content: '', status: 'RUNNING', generationCompleted: false };
  s.blocks.set(blockId, block);
  list.push({ id: messageId, todoId, role: 'assistant', content: '', createdAt: Date.now(), blockIds: [blockId] });
  publish(s, { type: 'todo:msg_start', payload: { todoId, messageId, parentBlockId: null, userId: null } }, audience);
  publish(s, { type: 'block:start_universal', payload: { todoId, messageId, blockId, block_type: blockType, parentBlockId: null } }, audience);
  for (let i = 0; i < chunks; i++) {
    const content = i === chunks - 1 ? `${chunk}[end]` : chunk;
    block.content += content;
    publish(s, { type: 'block:message', payload: { todoId, messageId, blockId, content, parentBlockId: null } }, audience);
    if (everyMs > 0) await wait(everyMs);
  }
  block.generationCompleted = true;
  block.status = 'COMPLETED';
  publish(s, { type: 'block:end', payload: { todoId, messageId, blockId } }, audience);
  publish(s, { type: 'todo:msg_done', payload: { todoId, messageId } }, audience);
  return { messageId, blockId, text: block.content };
}
