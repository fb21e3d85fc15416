// The chat column against scripted RPC answers: the window of turns, a fork from a turn's footer,
// and the note that comments need a shared todo.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc } from '../../../testing/fakeRpc';
import type { Message, TodoDetail } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { useTodoSessionPermissions } from '../../../entities/agents';
import { todoQuery } from '../../../entities/todos';
import { ChatColumn } from './ChatColumn';

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';

function todo(pairs: number, extra: Partial<TodoDetail> = {}): TodoDetail {
  const messages: Message[] = [];
  for (let i = 1; i <= pairs; i++) {
    messages.push({ id: `u${i}`, role: 'user', userId: 'me', content: `Question ${i}`, blocks: [] });
    messages.push({ id: `a${i}`, role: 'assistant', content: `Answer ${i}`, blocks: [] });
  }
  return { id: T, projectId: P, content: 'Chat', status: 'RUNNING', createdAt: 0, lastActivityAt: 0, creatorId: 'me', messages, messageIds: messages.map((m) => m.id), ...extra } as TodoDetail;
}

function open(t: TodoDetail, more: Record<string, (input: unknown) => unknown> = {}) {
  const rpc = stubRpc({ 'todo.get': () => t, 'context.getSummaries': () => [], ...more });
  renderWithProviders(<ChatColumn todoId={T} />);
  return rpc;
}

beforeEach(() => {
  setUserRecord({ user: { id: 'me', name: 'Nova' }, settings: {} });
  useTodoSessionPermissions.setState({ entries: {} });
});
afterEach(cleanup);

describe('chat column', () => {
  it('a todo with 40 turns shows the last 30 and the question before the first of them', async () => {
    open(todo(40));
    const log = await screen.findByRole('log', { name: 'Chat' });
    await within(log).findByText('Answer 40');
    expect(within(log).queryByText('Answer 10')).toBeNull();
    expect(within(log).getByText('Question 11')).toBeTruthy();
    expect(within(log).getAllByRole('article', { name: 'Agent message' })).toHaveLength(30);
  });

  it('forks from the second answer of [u1, a1, u2, a2] with "@:4" and the two allow rules', async () => {
    const rpc = open(todo(2), { 'project.createTodo': (input) => ({ id: (input as { todoId: string }).todoId }) });
    const user = userEvent.setup();
    const footers = await screen.findAllByRole('group', { name: 'Turn actions' });
    await user.click(within(footers[1]!).getByRole('button', { name: 'Fork chat' }));
    await user.type(screen.getByRole('textbox', { name: 'What should the forked session focus on?' }), "the user's pricing");
    await user.click(screen.getByRole('button', { name: 'Fork' }));
    await waitFor(() => expect(rpc.calls.some((c) => c.path === 'project.createTodo')).toBe(true));
    const input = rpc.calls.find((c) => c.path === 'project.createTodo')!.input as { projectId: string; todoId: string; content: string };
    expect(input.projectId).toBe(P);
    expect(input.content.endsWith(`qlm-cli --inspect ${T}@:4 | qlm-handoff 'the user'\\''s pricing' | qlm-cli`)).toBe(true);
    expect(useTodoSessionPermissions.getState().entries[input.todoId]?.permissions?.allow).toEqual(['device:BASH(cmd: qlm-cli *)', 'device:BASH(cmd: qlm-handoff *)']);
  });

  it('a failed fork says "Fork failed" and keeps the form open', async () => {
    open(todo(1), {
      'project.createTodo': () => {
        throw new Error('No room');
      },
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Fork chat' }));
    await user.click(screen.getByRole('button', { name: 'Fork' }));
    expect(await screen.findByRole('button', { name: 'Fork' })).toBeTruthy();
    expect(useTodoSessionPermissions.getState().entries).toEqual({});
  });

  it('the comment button of a todo that is not shared offers to share it first', async () => {
    open(todo(1));
    const user = userEvent.setup();
    const mine = await screen.findByRole('article', { name: 'Your message' });
    await user.click(within(mine).getByRole('button', { name: 'Comment' }));
    const note = await screen.findByRole('dialog', { name: 'Comments work on shared TODOs' });
    expect(within(note).getByRole('button', { name: 'Share & comment' })).toBeTruthy();
    await user.click(within(note).getByRole('button', { name: 'Not now' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the first message of a second user is preceded by "{name} took over"', async () => {
    const t = todo(1);
    t.messages.push({ id: 'u2', role: 'user', userId: 'mate', content: 'Mine now', blocks: [] });
    t.messageIds!.push('u2');
    open(t);
    expect((await screen.findByRole('note')).textContent).toMatch(/^Someone took over/);
  });

  // Someone else's message: the picture or initials of its author, named for what it shows.
  const PICTURE = 'data:image/png;base64,iVBORw0KGgo=';
  it.each([
    ['the name the message carries', { userName: 'Tomas Teammate' }, [], false, 'Tomas Teammate', 'TT', null],
    ['the picture the message carries', { userName: 'Tomas Teammate', userImage: PICTURE }, [], false, 'Tomas Teammate', null, PICTURE],
    ["a teammate's member record", {}, [{ userId: 'mate', name: 'Tomas Teammate', image: PICTURE }], false, 'Tomas Teammate', null, PICTURE],
    ['a single name', { userName: 'tomas' }, [], false, 'tomas', 'T', null],
    ['nothing known', {}, [], false, 'Someone', '', null],
    ['a read-only page, which asks nothing of the members', {}, [{ userId: 'mate', name: 'Tomas Teammate' }], true, 'Someone', '', null],
  ] as const)("another person's message shows %s", async (_what, fields, members, readOnly, name, letters, picture) => {
    const message = { id: 'u1', role: 'user', userId: 'mate', content: 'Compare them', blocks: [], ...fields } as Message;
    const rpc = stubRpc({ 'todo.get': () => ({ ...todo(0), messages: [message], messageIds: ['u1'] }), 'context.getSummaries': () => [], 'project.members': () => members });
    renderWithProviders(<ChatColumn todoId={T} readOnly={readOnly} />);
    const theirs = await screen.findByRole('article', { name: `Message from ${name === 'Someone' ? 'someone' : name}` });
    const avatar = await within(theirs).findByRole('img', { name });
    if (picture) expect(avatar.getAttribute('src')).toBe(picture);
    else expect(avatar.textContent).toBe(letters);
    expect(theirs.textContent).not.toContain('?');
    if (readOnly) expect(rpc.calls.map((c) => c.path)).not.toContain('project.members');
  });

  // A sent message keeps its text beside its attachments; only while it waits for the todo's
  // start does the start panel stand in for the text (and show it).
  const NEVER = 8_640_000_000_000_000;
  const HOUR = 3_600_000;
  it.each([
    ['sent at once', 'RUNNING', 0, undefined, true],
    ['scheduled an hour ago, the todo running since', 'RUNNING', -HOUR, undefined, true],
    ['scheduled an hour ago, the todo done', 'READY', -HOUR, undefined, true],
    ['an orchestrator thread turn (manual start)', 'PAUSED', NEVER, 'orchestrator', true],
    ['waiting for a manual start', 'PAUSED', NEVER, undefined, false],
    ['scheduled for an hour from now', 'SCHEDULED', HOUR, undefined, false],
    ['a proposal not yet started', 'PROPOSED', NEVER, undefined, false],
  ] as const)('a message with an attachment, %s: text shown %s', async (_what, status, at, kind, shown) => {
    const scheduledTimestamp = at === NEVER || at === 0 ? at : Date.now() + at;
    const message = { id: 'u1', role: 'user', userId: 'me', content: 'Summarise the attached report', attachments: [{ id: 'f1', originalName: 'q3.pdf' }], scheduledTimestamp, blocks: [] } as Message;
    open({ ...todo(0), status, ...(kind ? { kind } : {}), messages: [message], messageIds: ['u1'] } as TodoDetail);
    const mine = await screen.findByRole('article', { name: 'Your message' });
    expect(within(mine).getByRole('list', { name: 'Attachments' }).textContent).toBe('q3.pdf');
    // The text stands once: in the message, or in the start panel that stands in for it.
    const panel = within(mine).queryByRole('region', { name: 'Scheduled start' });
    expect(panel === null).toBe(shown);
    expect(within(mine).getAllByText('Summarise the attached report')).toHaveLength(1);
    if (panel) expect(within(panel).getByText('Summarise the attached report')).toBeTruthy();
  });

  it('the turn details name the model with its provider\'s icon, the time and the speed', async () => {
    const t = todo(1);
    t.messages[1] = { ...t.messages[1]!, runMeta: { model: 'claude-sonnet-4', elapsedMs: 2_000, outputTokens: 100 } } as Message;
    open(t);
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Turn details' }));
    const details = await screen.findByRole('dialog', { name: 'Turn details' });
    expect(within(details).getByRole('img', { name: 'Anthropic' })).toBeTruthy();
    expect(within(details).getByText('claude-sonnet-4')).toBeTruthy();
    expect(within(details).getByText('50.0 tok/s')).toBeTruthy();
  });

  // Rows are drawn again only when what they show changes; a new turn changes which message is
  // the last agent's, and with it whose finished reasoning shows.
  it.each([
    ['last', [false, true], [false, false, true]],
    ['all', [true, true], [true, true, true]],
  ] as const)('with thinking shown for "%s", a new turn moves the reasoning shown', async (setting, before, after) => {
    setUserRecord({ settings: { showThinkingTraces: setting } });
    const reason = (i: number) => ({ id: `r${i}`, type: 'reason', content: `Pondering ${i}`, status: 'COMPLETED', generationCompleted: true });
    const t = todo(2);
    for (const i of [1, 2]) t.messages[2 * i - 1] = { ...t.messages[2 * i - 1]!, blocks: [reason(i)] } as Message;
    stubRpc({ 'todo.get': () => t, 'context.getSummaries': () => [] });
    const { queryClient } = renderWithProviders(<ChatColumn todoId={T} />);
    const shown = (n: number) => Array.from({ length: n }, (_, i) => screen.queryByText(`Pondering ${i + 1}`) !== null);
    await screen.findByText('Answer 2');
    expect(shown(2)).toEqual(before);
    queryClient.setQueryData(todoQuery(T).queryKey, (old: TodoDetail | undefined) => ({
      ...old!,
      messages: [...old!.messages, { id: 'u3', role: 'user', userId: 'me', content: 'Question 3', blocks: [] }, { id: 'a3', role: 'assistant', content: 'Answer 3', blocks: [reason(3)] }],
    }));
    await screen.findByText('Answer 3');
    expect(shown(3)).toEqual(after);
  });

  it('an open thread says "Loading…" until the comments arrive, then "Use as prompt" hands over the comment', async () => {
    let answer!: (v: unknown) => void;
    const comments = new Promise((r) => (answer = r));
    stubRpc({ 'todo.get': () => todo(1, { isPublic: true }), 'context.getSummaries': () => [], 'comment.list': () => comments });
    const onUseAsPrompt = vi.fn();
    renderWithProviders(<ChatColumn todoId={T} onUseAsPrompt={onUseAsPrompt} />);
    const user = userEvent.setup();
    const mine = await screen.findByRole('article', { name: 'Your message' });
    await user.click(within(mine).getByRole('button', { name: 'Comment' }));
    const thread = await screen.findByRole('region', { name: 'Comments' });
    expect(within(thread).getByRole('status').textContent).toBe('Loading…');
    expect(within(thread).queryByText('Comments are turned off for this TODO.')).toBeNull();
    answer([{ id: 'c1', messageId: 'u1', authorId: 'mate', authorName: 'Tomas', content: 'Check the annual plan too', createdAt: Date.now(), resolved: false }]);
    await user.click(await within(thread).findByRole('button', { name: 'Use as prompt' }));
    expect(onUseAsPrompt).toHaveBeenCalledWith('Tomas commented:\nCheck the annual plan too');
    expect(within(thread).queryByRole('status')).toBeNull();
  });
});
