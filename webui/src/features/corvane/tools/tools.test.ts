import { describe, expect, it } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import type { TodoDetail } from '../../../lib/api/router';
import { corvaneTools, TOOL_NAMES } from './index';
import { describeTodo } from './todoTools';
import type { ToolContext } from './context';
import { dispatchCapability } from '../../capabilities';
import { useWindowLayoutStore } from '../../../entities/windows';

const NOW = 1_800_000_000_000;
const todo = (over: Partial<TodoDetail>): TodoDetail => ({ id: 't', projectId: 'p', content: 'Fix the login\nDetails', status: 'RUNNING', createdAt: NOW, lastActivityAt: NOW - 60_000, messages: [], ...over });

describe('inspect_todo text', () => {
  it.each([
    [{ status: 'WAITING_FOR_USER' as const }, 'Fix the login · WAITING_FOR_USER · last activity 1 minute ago Waiting for the user to answer.\n(nothing said yet)'],
    [{ status: 'REVIEW_REQUESTED' as const }, 'Fix the login · REVIEW_REQUESTED · last activity 1 minute ago Waiting for review.\n(nothing said yet)'],
    [{ lastActivityAt: NOW - 12 * 60_000 }, 'Fix the login · RUNNING · last activity 12 minutes ago No output for 12 minutes — it may be stuck.\n(nothing said yet)'],
    [{ lastActivityAt: NOW - 5 * 60_000 }, 'Fix the login · RUNNING · last activity 5 minutes ago\n(nothing said yet)'],
    [
      { status: 'DONE' as const, messages: [{ id: 'm', role: 'user', content: 'please', blocks: [] }, { id: 'n', role: 'assistant', blocks: [{ id: 'b', content: 'Fixed the redirect.' }] }] },
      'Fix the login · DONE · last activity 1 minute ago\nFixed the redirect.',
    ],
  ])('%j', (over, text) => {
    expect(describeTodo(todo(over), NOW)).toBe(text);
  });
});

describe('tool refusals', () => {
  const ctx = (over: Partial<ToolContext> = {}): ToolContext => ({ projectId: 'p', userId: 'u', queryClient: new QueryClient(), composer: () => null, sessionRunning: () => true, ...over });
  const run = (name: string, args: Record<string, unknown>, c = ctx()) => corvaneTools(c).find((t) => t.name === name)!.run(args);

  it('answers the fixed texts without calling anything', async () => {
    expect(TOOL_NAMES).toHaveLength(17);
    expect(await run('create_todo', { content: 'Write the post' })).toEqual({ ok: false, text: 'No composer is hosting the session right now.' });
    expect(await run('send_message', { todoId: 't', content: '  ' })).toEqual({ ok: false, text: 'Missing message content.' });
    expect(await run('run_shell', { cmd: 'ls' }, ctx({ sessionRunning: () => false }))).toEqual({ ok: false, text: 'The orchestrator session has ended — no shell.' });
  });

  it('create_todo goes through the hosting composer, started unless start is false', async () => {
    const made: [string, boolean][] = [];
    const c = ctx({ composer: () => ({ createTodo: async (content, start) => (made.push([content, start]), 'new-id') }) });
    expect((await run('create_todo', { content: 'Write the post' }, c)).ok).toBe(true);
    await run('create_todo', { content: 'Draft only', start: false }, c);
    expect(made).toEqual([
      ['Write the post', true],
      ['Draft only', false],
    ]);
  });
});

describe('set_layout', () => {
  const c: ToolContext = { projectId: 'p', userId: 'u', queryClient: new QueryClient(), composer: () => null, sessionRunning: () => true };
  const run = (name: string, args: Record<string, unknown>) => corvaneTools(c).find((t) => t.name === name)!.run(args);

  it('tiles the windows with the preset and get_view reads it back, while agents still cannot reach the grid', async () => {
    expect(await run('set_layout', { preset: '2x3' })).toEqual({ ok: true, text: 'Windows tiled as 2x3.' });
    expect(useWindowLayoutStore.getState().grid).toEqual({ cols: 2, rows: 3 });
    expect((await run('get_view', {})).text).toContain('Layout: {"cols":2,"rows":3}');
    expect(await run('set_layout', { preset: 'free' })).toEqual({ ok: true, text: 'Windows tiled as free.' });
    expect(useWindowLayoutStore.getState().grid).toBeNull();
    await expect(dispatchCapability('control_set', { control: 'window.grid', value: '2x2' })).rejects.toThrow('Unknown control: window.grid');
    expect(useWindowLayoutStore.getState().grid).toBeNull();
  });

  it('says what a preset must look like', async () => {
    expect(await run('set_layout', { preset: 'ten by ten' })).toEqual({ ok: false, text: 'Could not set the layout: window.grid needs null, "auto" or {cols, rows} (1 to 9)' });
    expect(await run('set_layout', {})).toEqual({ ok: false, text: 'Missing preset.' });
  });
});
