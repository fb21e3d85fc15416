import { describe, expect, it } from 'vitest';
import type { Block, Message } from '../../../lib/api/router';
import { groupItems, handOvers, turnText, turnsOf } from './items';
import { isVisibleBlock, orderedMessages } from './messages';
import { dividerText, placeDividers } from './dividers';
import { canDelete, canEdit, type CommentRights } from './comments';

const done = (id: string, type: string, extra: Partial<Block> = {}): Block => ({ id, type, content: 'out', generationCompleted: true, status: 'COMPLETED', ...extra });
const tool = (id: string, ...blocks: Block[]): Message => ({ id, role: 'assistant', content: '', blocks });
const rule = { setting: 'last', lastAgentId: null };

describe('grouping of tool-only messages', () => {
  it('three agent messages with one completed read block each become one group', () => {
    const items = groupItems([tool('a1', done('b1', 'read')), tool('a2', done('b2', 'read')), tool('a3', done('b3', 'read'))], rule, true);
    expect(items.map((i) => i.kind)).toEqual(['group']);
    expect(items[0]!.kind === 'group' && items[0]!.entries.map((e) => e.messageId)).toEqual(['a1', 'a2', 'a3']);
  });

  it.each([
    ['a bash block "cd src"', done('x', 'bash', { cmd: 'cd src' })],
    ['a block awaiting approval', done('x', 'read', { status: 'AWAITING_APPROVAL' })],
    ['a multi-line command', done('x', 'bash', { cmd: 'ls\npwd' })],
    ['a block still generating', done('x', 'read', { generationCompleted: false })],
  ])('%s breaks the run', (_n, breaker) => {
    const items = groupItems([tool('a1', done('b1', 'read')), tool('a2', breaker), tool('a3', done('b3', 'read'))], rule, true);
    expect(items.map((i) => i.kind)).toEqual(['message', 'message', 'message']);
  });

  it('a compaction divider ends a run; the setting off keeps every message alone', () => {
    const m = [tool('a1', done('b1', 'read')), tool('a2', done('b2', 'read')), tool('a3', done('b3', 'read')), tool('a4', done('b4', 'read'))];
    expect(groupItems(m, rule, true, new Set(['a3'])).map((i) => i.kind)).toEqual(['group', 'group']);
    expect(groupItems(m, rule, false).map((i) => i.kind)).toEqual(['message', 'message', 'message', 'message']);
  });
});

describe('messages and turns', () => {
  it('orders by messageIds, then what streamed in after', () => {
    const m = (id: string): Message => ({ id, blocks: [] });
    expect(orderedMessages({ messages: [m('b'), m('a'), m('c')], messageIds: ['a', 'b'] } as never).map((x) => x.id)).toEqual(['a', 'b', 'c']);
  });

  it('hides completed reasoning of earlier messages with the default setting', () => {
    const r = done('r', 'reason');
    expect(isVisibleBlock(r, { id: 'a1', blocks: [] }, { setting: 'last', lastAgentId: 'a2' })).toBe(false);
    expect(isVisibleBlock(r, { id: 'a2', blocks: [] }, { setting: 'last', lastAgentId: 'a2' })).toBe(true);
    expect(isVisibleBlock({ ...r, generationCompleted: false }, { id: 'a1', blocks: [] }, { setting: 'none', lastAgentId: 'a2' })).toBe(true);
  });

  it('copies a turn as the messages\' contents and blocks separated by blank lines', () => {
    const a1: Message = { id: 'a1', role: 'assistant', content: ' First. ', blocks: [{ id: 'b', type: 'text', content: 'More.' }] };
    const a2: Message = { id: 'a2', role: 'assistant', content: 'Second.', blocks: [] };
    expect(turnText([a1, a2])).toBe('First.\n\nMore.\n\nSecond.');
  });

  it('shows a turn footer only with text or run statistics', () => {
    const u: Message = { id: 'u', role: 'user', content: 'q', blocks: [] };
    const silent = tool('a', done('b', 'read', { content: '' }));
    expect(turnsOf(groupItems([u, silent], rule, false))[0]!.showFooter).toBe(false);
    expect(turnsOf(groupItems([u, { ...silent, runMeta: { model: 'm' } }], rule, false))[0]!.showFooter).toBe(true);
  });

  it('marks the first user message of a second user, not the first user message at all', () => {
    const u = (id: string, userId: string): Message => ({ id, role: 'user', userId, content: 'x', blocks: [] });
    expect([...handOvers([u('1', 'me'), tool('a'), u('2', 'me'), u('3', 'mate'), u('4', 'mate'), u('5', 'me')])]).toEqual(['3', '5']);
  });

  it('a message a snippet sent takes nothing over', () => {
    const u = (id: string, userId: string | null): Message => ({ id, role: 'user', userId, content: 'x', blocks: [] });
    expect([...handOvers([u('1', null), { ...u('2', 'me'), origin: 'snippet' }, u('3', null)])]).toEqual([]);
  });
});

describe('compaction dividers', () => {
  const m = (id: string, createdAt: number): Message => ({ id, createdAt, blocks: [] });
  const shown = [m('m3', 30), m('m4', 40), m('m5', 50)];
  it.each([
    ['partly shown: before the message after the last of them', { timestamp: 0, messageIds: ['m1', 'm3'] }, 'before', 'm4'],
    ['its last message is the last shown: after it', { timestamp: 0, messageIds: ['m5'] }, 'after', 'm5'],
    ['not shown: before the first message created after it', { timestamp: 35, messageIds: ['m1'] }, 'before', 'm4'],
    ['not shown and nothing later: after the last', { timestamp: 99, messageIds: ['m1'] }, 'after', 'm5'],
  ])('%s', (_n, summary, where, id) => {
    const p = placeDividers(shown, [summary]);
    expect((where === 'before' ? p.before : p.after).get(id)).toEqual([summary]);
  });

  it('an empty list puts it at the top; the text counts messages, tokens and age', () => {
    expect(placeDividers([], [{ timestamp: 1 }]).top).toHaveLength(1);
    expect(dividerText({ timestamp: 0, messageIds: ['a', 'b'], outputTokens: 2_400 }, 2 * 3_600_000)).toBe(
      'Messages before this point were compacted · 2 msgs summarized · ~2k tokens · 2h ago',
    );
    expect(dividerText({ timestamp: 0 }, 30_000)).toBe('Messages before this point were compacted · just now');
  });
});

describe('comment rights', () => {
  const rights: CommentRights = { shared: true, canComment: true, canModerate: false, commentsEnabled: true, signedIn: true, viewerId: 'me' };
  const now = 100 * 60_000;
  it.each([
    ['written 14 minutes ago', now - 14 * 60_000, true, true],
    ['written 16 minutes ago', now - 16 * 60_000, false, true],
  ])('the author of a comment %s: edit %s, delete %s', (_n, createdAt, edit, del) => {
    const c = { id: 'c1', messageId: 'm', authorId: 'me', content: 'x', createdAt };
    expect(canEdit(c, rights, now)).toBe(edit);
    expect(canDelete(c, rights)).toBe(del);
  });
  it('an unconfirmed comment has neither action; a moderator deletes others\' comments', () => {
    expect(canDelete({ id: 'temp-1', messageId: 'm', authorId: 'me', content: 'x', createdAt: now }, rights)).toBe(false);
    expect(canDelete({ id: 'c2', messageId: 'm', authorId: 'mate', content: 'x', createdAt: now }, { ...rights, canModerate: true })).toBe(true);
  });
});
