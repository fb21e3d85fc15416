import { describe, expect, it } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import type { Message, TodoDetail } from '../../../lib/api/router';
import { noteCancelledMessages } from '../../../lib/realtime/cancelledMessages';
import { todoListQuery, todoQuery } from '../../../entities/todos';
import { listedTodo } from '../../../lib/api/todoLists';
import { addToTodo, OFFLINE_TEXT, reaching, UNREACHABLE_TEXT } from './sendApi';

function cache() {
  const qc = new QueryClient();
  const todo = { id: 't1', projectId: 'p1', content: 'x', status: 'RUNNING', createdAt: 1, lastActivityAt: 1, messageCount: 1 };
  qc.setQueryData(todoQuery('t1').queryKey, {
    ...todo,
    messages: [
      { id: 'm0', role: 'user', content: 'first', blocks: [] },
      { id: 'm1', role: 'user', content: 'queued one', blocks: [], queued: true },
      { id: 'm2', role: 'assistant', content: 'later', blocks: [] },
    ],
    messageIds: ['m0', 'm1', 'm2'],
  } as unknown as TodoDetail);
  qc.setQueryData(todoListQuery('p1').queryKey, { pages: [{ items: [todo], nextCursor: null }], pageParams: [null] } as never);
  const detail = () => qc.getQueryData<TodoDetail>(todoQuery('t1').queryKey)!;
  return { qc, detail, count: () => listedTodo(qc, 'p1', 't1')?.messageCount };
}
const msg = (id: string, content = 'sent'): Message => ({ id, role: 'user', content, blocks: [] });

describe('the answer to a sent message in the cache', () => {
  it('joins the record once, and the project list counts it once', () => {
    const c = cache();
    addToTodo(c.qc, 'p1', 't1', msg('m3'));
    addToTodo(c.qc, 'p1', 't1', msg('m3', 'again'));
    expect(c.detail().messages.map((m) => m.id)).toEqual(['m0', 'm1', 'm2', 'm3']);
    expect(c.detail().messages.at(-1)?.content).toBe('again');
    expect((c.detail() as { messageIds?: string[] }).messageIds).toEqual(['m0', 'm1', 'm2', 'm3']);
    expect(c.count()).toBe(2);
  });

  it.each<[string, string[], string[]]>([
    ['a turn streamed in after the todo was read', ['m0', 'm1'], ['m0', 'm1', 'm2', 'm3']],
    ['a todo read with no messages listed', [], ['m0', 'm1', 'm2', 'm3']],
  ])('stands after %s: the list names every message before it', (_name, listed, order) => {
    const c = cache();
    c.qc.setQueryData(todoQuery('t1').queryKey, { ...c.detail(), messageIds: listed } as TodoDetail);
    addToTodo(c.qc, 'p1', 't1', msg('m3'));
    const after = c.detail() as TodoDetail & { messageIds: string[] };
    expect(after.messageIds).toEqual(order);
  });

  it('clears the queued mark of the message it answers, in its place', () => {
    const c = cache();
    addToTodo(c.qc, 'p1', 't1', msg('m1', 'queued one'));
    expect(c.detail().messages.map((m) => [m.id, Boolean(m.queued)])).toEqual([
      ['m0', false],
      ['m1', false],
      ['m2', false],
    ]);
    expect(c.count()).toBe(1);
  });

  it('drops the answer for a message the user cancelled meanwhile', () => {
    const c = cache();
    noteCancelledMessages(['m9']);
    addToTodo(c.qc, 'p1', 't1', msg('m9'));
    expect(c.detail().messages.map((m) => m.id)).toEqual(['m0', 'm1', 'm2']);
    expect(c.count()).toBe(1);
  });
});

describe('a send that cannot reach the backend', () => {
  const refused = Object.assign(new Error('Usage limit reached'), { data: { code: 'FORBIDDEN' } });
  const noAnswer = new Error('Failed to fetch', { cause: new TypeError('Failed to fetch') });
  it.each([
    ['offline before the call: fails at once, never calls', false, null, OFFLINE_TEXT, 0],
    ['online but nothing answered', true, noAnswer, UNREACHABLE_TEXT, 1],
    ['a refusal keeps its own text', true, refused, 'Usage limit reached', 1],
  ])('%s', async (_name, online, thrown, text, calls) => {
    let n = 0;
    const call = reaching(async () => {
      n++;
      throw thrown;
    }, () => online);
    await expect(call({})).rejects.toThrow(text);
    expect(n).toBe(calls);
  });
});
