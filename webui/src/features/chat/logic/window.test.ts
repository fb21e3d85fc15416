import { describe, expect, it } from 'vitest';
import type { Message } from '../../../lib/api/router';
import { NORMAL_WINDOW, COMPACT_WINDOW, nextStart, olderStart, shownFrom, windowStart } from './window';
import { messageSize } from './messages';
import { forkContent, forkPosition, forkPositions } from './fork';
import { turnsOf, groupItems } from './items';

const user = (id: string, content = 'q'): Message => ({ id, role: 'user', content, blocks: [] });
const agent = (id: string, content = 'a', blocks: Message['blocks'] = []): Message => ({ id, role: 'assistant', content, blocks });
const turns = (n: number, size = 10) => Array.from({ length: n }, (_, i) => [user(`u${i + 1}`), agent(`a${i + 1}`, 'x'.repeat(size))]).flat();

describe('the window of recent turns', () => {
  it.each([
    ['40 short turns: the last 30', turns(40), NORMAL_WINDOW, 2 * 10 + 1],
    ['exactly 30 turns: everything', turns(30), NORMAL_WINDOW, 2 * 0 + 1],
    ['29 turns: everything', turns(29), NORMAL_WINDOW, 0],
    ['20 turns in a compact embedding: the last 12', turns(20), COMPACT_WINDOW, 2 * 8 + 1],
    ['6 turns of 100,000 characters: the character limit at the fifth from the end', turns(6, 100_000), NORMAL_WINDOW, 2 * 1 + 1],
    ['one message of 600,000 characters: the window starts at it', [user('u1'), agent('a1', 'y'.repeat(600_000))], NORMAL_WINDOW, 1],
    ['no agent messages', [user('u1'), user('u2')], NORMAL_WINDOW, 0],
  ])('%s', (_name, messages, limits, start) => {
    expect(windowStart(messages, limits)).toBe(start);
  });

  it('shows the user message before the first shown answer', () => {
    const m = turns(40);
    const start = windowStart(m, NORMAL_WINDOW);
    expect(m.slice(shownFrom(start))[0]!.id).toBe('u11');
    expect(m.slice(shownFrom(start)).filter((x) => x.role === 'assistant')).toHaveLength(30);
  });

  it('scrolling up takes the earlier 10 turns at once, without the backend', () => {
    const m = turns(40);
    expect(olderStart(m, windowStart(m, NORMAL_WINDOW), NORMAL_WINDOW)).toBe(0);
  });

  it('moves on for the same todo only when settled and twice the turns piled up', () => {
    const m = turns(100);
    const start = windowStart(turns(40), NORMAL_WINDOW);
    expect(nextStart(m, start, NORMAL_WINDOW, false)).toBe(start);
    expect(nextStart(m, start, NORMAL_WINDOW, true)).toBe(windowStart(m, NORMAL_WINDOW));
    expect(nextStart(turns(50), start, NORMAL_WINDOW, true)).toBe(start);
  });

  it.each([
    ['text block', { id: 'b', type: 'text', content: 'abc' }, 3],
    ['short edit block', { id: 'b', type: 'edit', content: 'abc' }, 400],
    ['long edit block', { id: 'b', type: 'edit', content: 'x'.repeat(500) }, 700],
    ['short tool block', { id: 'b', type: 'read', content: 'abc' }, 100],
    ['long tool block', { id: 'b', type: 'bash', content: 'x'.repeat(150) }, 150],
  ])('sizes a %s', (_n, block, size) => {
    expect(messageSize(agent('a', 'hello', [block]))).toBe(5 + size);
  });
});

describe('fork', () => {
  it('forks from the second answer of [u1, a1, u2, a2] with "@:4"', () => {
    const m = [user('u1'), agent('a1'), user('u2'), agent('a2')];
    const t = turnsOf(groupItems(m, { setting: 'last', lastAgentId: 'a2' }, false));
    expect(t[1]!.forkPointId).toBe('a2');
    const n = forkPosition(forkPositions(['u1', 'a1', 'u2', 'a2']), t[1]!.forkPointId);
    expect(n).toBe(4);
    expect(forkContent('T1', n, '')).toBe(
      "Run this command. Do not add commentary, do not modify the command — execute it as-is using the Bash tool, then stop.\n\nqlm-cli --inspect T1@:4 | qlm-handoff 'Continue this conversation from where it left off.' | qlm-cli",
    );
  });

  it.each([
    ["it's done", "'it'\\''s done'"],
    ['$HOME `x` "y"', `'$HOME \`x\` "y"'`],
  ])('quotes the focus %s for the shell', (focus, quoted) => {
    expect(forkContent('T', 0, focus)).toBe(
      `Run this command. Do not add commentary, do not modify the command — execute it as-is using the Bash tool, then stop.\n\nqlm-cli --inspect T | qlm-handoff ${quoted} | qlm-cli`,
    );
  });

  it('a reasoning-only message is no fork point', () => {
    const reasoning = agent('a2', '', [{ id: 'r', type: 'reason', content: 'hm', generationCompleted: true }]);
    const t = turnsOf(groupItems([user('u1'), agent('a1'), reasoning], { setting: 'all', lastAgentId: 'a2' }, false));
    expect(t[0]!.forkPointId).toBe('a1');
  });
});
