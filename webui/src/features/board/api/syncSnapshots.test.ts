import { describe, expect, it } from 'vitest';
import { testQueryClient } from '../../../testing/render';
import { trpc } from '../../../lib/api/trpc';
import type { TodoDetail } from '../../../lib/api/router';
import { refreshSnapshots } from './syncSnapshots';

describe('list rows refresh cached todo snapshots', () => {
  it('takes the row\'s fields but keeps the snapshot\'s message count and messages; leaves an equal one alone', () => {
    const qc = testQueryClient();
    const key = trpc.todo.get.queryKey({ todoId: 't1', messageLimit: 50 });
    const snap: TodoDetail = { id: 't1', projectId: 'p', content: 'old', status: 'RUNNING', createdAt: 0, lastActivityAt: 1, messageCount: 7, messages: [{ id: 'm', blocks: [] }] };
    qc.setQueryData(key, snap);
    refreshSnapshots(qc, [{ items: [{ id: 't1', projectId: 'p', content: 'new', status: 'DONE', createdAt: 0, lastActivityAt: 2, messageCount: 1 }], nextCursor: null }]);
    expect(qc.getQueryData(key)).toEqual({ ...snap, content: 'new', status: 'DONE', lastActivityAt: 2 });
    const before = qc.getQueryData(key);
    refreshSnapshots(qc, [{ items: [{ id: 't1', projectId: 'p', content: 'new', status: 'DONE', createdAt: 0, lastActivityAt: 2 }], nextCursor: null }]);
    expect(qc.getQueryData(key)).toBe(before);
  });
});
