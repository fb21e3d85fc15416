// The focused block in the chat column: an agent's "block.focus" highlights the block and
// scrolls it to the top, again on each request; the shortcuts for the previous and next block
// move it while the column's todo is the active one; the shortcuts for applying and rejecting
// changes answer an approval only where the user put the keyboard focus.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { renderWithProviders } from '../../../testing/render';
import { stubRpc } from '../../../testing/fakeRpc';
import type { Message, TodoDetail } from '../../../lib/api/router';
import { setUserRecord } from '../../../entities/auth';
import { controlGet, controlSet } from '../../capabilities';
import { focusBlock } from '../../../entities/surfaces';
import { useWorkspaceStore } from '../../../entities/workspace';
import { QUESTION_ARM_MS } from '../../../lib/deliberate';
import { ChatColumn } from './ChatColumn';

const sent = vi.hoisted(() => [] as { type: string; payload: Record<string, unknown> }[]);
vi.mock('../../../lib/realtime', async (actual) => ({
  ...(await actual<typeof import('../../../lib/realtime')>()),
  sendApprovalIntent: (ref: object, fields: object) => sent.push({ type: 'BLOCK_APPROVAL_INTENT', payload: { ...fields, ...ref } }),
  denyBlock: (ref: object) => sent.push({ type: 'BLOCK_UPDATE', payload: { ...ref } }),
}));

const P = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const T = '0a1b2c3d-4e5f-4a6b-9c8d-000000000001';
const OTHER = '0a1b2c3d-4e5f-4a6b-9c8d-000000000002';

const messages: Message[] = [
  { id: 'u1', role: 'user', userId: 'me', content: 'List the files', blocks: [] },
  {
    id: 'a1',
    role: 'assistant',
    content: '',
    blocks: [
      { id: 'b1', type: 'bash', cmd: 'ls', content: 'a.txt', status: 'COMPLETED', generationCompleted: true },
      { id: 'b2', type: 'bash', cmd: 'rm a.txt', content: '', status: 'AWAITING_APPROVAL', generationCompleted: true },
      { id: 'b3', type: 'text', content: 'Done listing.', generationCompleted: true },
    ],
  },
];
const todo = { id: T, projectId: P, content: 'Files', status: 'WAITING_FOR_USER', createdAt: 0, lastActivityAt: 0, creatorId: 'me', messages, messageIds: ['u1', 'a1'] } as TodoDetail;

let scrolls: { id: string; options: unknown }[];
const block = (id: string) => document.getElementById(`block-${id}`)!;
const focused = () => [...document.querySelectorAll('[data-focused]')].map((el) => el.id);
const press = (key: string, code: string, mods: object = {}) => fireEvent.keyDown(document.activeElement ?? window, { key, code, bubbles: true, ...mods });

async function open() {
  stubRpc({ 'todo.get': () => todo, 'context.getSummaries': () => [] });
  renderWithProviders(<ChatColumn todoId={T} />);
  await screen.findByText('Done listing.');
  // A shell command's row offers its buttons once the shell parser has read the command.
  await waitFor(() => expect(screen.queryByText('Reading the command…')).toBeNull(), { timeout: 20_000 });
}

beforeEach(() => {
  scrolls = [];
  sent.length = 0;
  HTMLElement.prototype.scrollIntoView = function (this: HTMLElement, options?: unknown) {
    scrolls.push({ id: this.id, options });
  };
  setUserRecord({ user: { id: 'me', name: 'Nova' }, settings: {} });
  useWorkspaceStore.setState({ activeTodoId: T });
  act(() => focusBlock(null));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('focused block', () => {
  it("an agent's focus highlights the block and scrolls it to the top, again when asked again", async () => {
    await open();
    expect(scrolls).toEqual([]);
    await act(() => controlSet('block.focus', 'b1', 'b1'));
    expect(focused()).toEqual(['block-b1']);
    expect(controlGet('block.focus', null)).toBe('b1');
    expect(scrolls).toEqual([{ id: 'block-b1', options: { behavior: 'smooth', block: 'start' } }]);
    await act(() => controlSet('block.focus', 'b1', 'b1'));
    expect(scrolls.map((s) => s.id)).toEqual(['block-b1', 'block-b1']);
    await act(() => controlSet('block.focus', 'b3', 'b3'));
    expect(focused()).toEqual(['block-b3']);
    expect(scrolls.map((s) => s.id)).toEqual(['block-b1', 'block-b1', 'block-b3']);
  });

  it('a block that is not in this column is neither highlighted nor scrolled to', async () => {
    await open();
    await act(() => controlSet('block.focus', 'elsewhere', 'elsewhere'));
    expect(focused()).toEqual([]);
    expect(scrolls).toEqual([]);
  });

  it('Alt+S and Alt+W move the focused block in the active todo, from the last focus, and stop at the ends', async () => {
    await open();
    press('s', 'KeyS', { altKey: true });
    expect(focused()).toEqual(['block-b1']);
    expect(document.activeElement).toBe(block('b1'));
    press('s', 'KeyS', { altKey: true });
    press('s', 'KeyS', { altKey: true });
    press('s', 'KeyS', { altKey: true });
    expect(focused()).toEqual(['block-b3']);
    press('w', 'KeyW', { altKey: true });
    expect(focused()).toEqual(['block-b2']);
    expect(scrolls.map((s) => s.id)).toEqual(['block-b1', 'block-b2', 'block-b3', 'block-b3', 'block-b2']);
    expect(scrolls.every((s) => JSON.stringify(s.options) === JSON.stringify({ behavior: 'smooth', block: 'start' }))).toBe(true);
    // An agent's focus is where the keyboard goes on from.
    await act(() => controlSet('block.focus', 'b1', 'b1'));
    press('s', 'KeyS', { altKey: true });
    expect(focused()).toEqual(['block-b2']);
  });

  it('goes up from the end when nothing is focused; does nothing while another todo is active', async () => {
    await open();
    useWorkspaceStore.setState({ activeTodoId: OTHER });
    expect(press('w', 'KeyW', { altKey: true })).toBe(true);
    expect(focused()).toEqual([]);
    useWorkspaceStore.setState({ activeTodoId: T });
    expect(press('w', 'KeyW', { altKey: true })).toBe(false);
    expect(focused()).toEqual(['block-b3']);
  });

  // The row takes answers only once it has stood a moment; its clock is the test's, so what
  // counts as early does not depend on the machine's pace.
  let now = 0;
  const clock = () => {
    now = 10_000;
    vi.spyOn(performance, 'now').mockImplementation(() => now);
  };
  const armed = () => {
    now += QUESTION_ARM_MS + 100;
  };

  it("an agent's focus on a pending approval lets no shortcut answer it, not from the composer either", async () => {
    clock();
    await open();
    armed();
    const composer = document.body.appendChild(Object.assign(document.createElement('textarea'), { ariaLabel: 'Message' }));
    try {
      await act(() => controlSet('block.focus', 'b2', 'b2'));
      expect(focused()).toEqual(['block-b2']);
      press('a', 'KeyA', { altKey: true });
      composer.focus();
      press('a', 'KeyA', { altKey: true });
      press('d', 'KeyD', { altKey: true });
      expect(sent).toEqual([]);
      expect(screen.queryByRole('status')).toBeNull();
    } finally {
      composer.remove();
    }
  });

  it('Alt+A approves where the user put the focus: on the block by Alt+S, once, and not on a held key', async () => {
    clock();
    await open();
    armed();
    press('s', 'KeyS', { altKey: true });
    press('s', 'KeyS', { altKey: true });
    expect(document.activeElement).toBe(block('b2'));
    press('a', 'KeyA', { altKey: true, repeat: true });
    expect(sent).toEqual([]);
    press('a', 'KeyA', { altKey: true });
    expect(sent.map((m) => [m.type, m.payload.decision, m.payload.blockId])).toEqual([['BLOCK_APPROVAL_INTENT', 'approve', 'b2']]);
    expect(screen.getByRole('status').textContent).toBe('Approved');
    press('d', 'KeyD', { altKey: true });
    expect(sent).toHaveLength(1);
  });

  it('Alt+D denies with the focus on the row, but not in the moment after the row appeared', async () => {
    clock();
    await open();
    screen.getByRole('button', { name: 'Deny' }).focus();
    press('d', 'KeyD', { altKey: true });
    expect(sent).toEqual([]);
    armed();
    press('d', 'KeyD', { altKey: true });
    expect(sent.map((m) => [m.type, m.payload.decision ?? null])).toEqual([['BLOCK_UPDATE', null], ['BLOCK_APPROVAL_INTENT', 'deny']]);
    expect(screen.getByRole('status').textContent).toBe('Denied');
  });
});
