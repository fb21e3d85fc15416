import { describe, expect, it, vi } from 'vitest';
import { MANUAL_START, send, textAfterSend, WAITING_WITH_ATTACHMENTS, type SendEffects, type SendInputs } from './send';
import type { Attachment } from '../types';

const att = (name: string, fileSize = 10): Attachment => ({
  id: `id-${name}`,
  uri: `quellmoth:attachment/${name}`,
  originalName: name,
  mimeType: 'application/pdf',
  data: new Uint8Array([1, 2]),
  fileSize,
  createdAt: 1,
  modifiedAt: 1,
  status: 'NONE',
});

function effects(over: Partial<SendEffects> = {}) {
  const order: string[] = [];
  const fx: SendEffects = {
    updateAndStart: vi.fn(async () => ({})),
    addMessage: vi.fn(async () => ({ id: 'm' })),
    createTodo: vi.fn(async () => ({ id: 'created' })),
    expand: vi.fn(async (t: string) => t),
    markTodoStale: vi.fn(),
    openTodo: vi.fn(),
    clearSent: vi.fn(() => void order.push('clear')),
    onError: vi.fn(),
    newId: () => 'new-id',
    ...over,
  };
  return { fx, order };
}

const chat = (over: Partial<SendInputs> = {}): SendInputs => ({
  variant: 'chat',
  state: 'normal',
  todoId: 't1',
  projectId: 'p1',
  text: 'hello',
  attachments: [],
  agentSettings: 'agent-1',
  scheduledTimestamp: 0,
  ...over,
});

describe('checks before anything is sent', () => {
  it.each([
    ['empty text, no attachment', chat({ text: '   ' }), 'Please enter a message or attach a file'],
    ['100,001 characters', chat({ text: 'a'.repeat(100_001) }), 'Message too long (max 100,000 characters)'],
    ['eleven attachments', chat({ attachments: Array.from({ length: 11 }, (_, i) => att(`f${i}.pdf`)) }), 'Too many attachments (max 10)'],
    ['one of 50 MB and a byte', chat({ attachments: [att('big.pdf', 52_428_801)] }), 'Attachment too large (max 50MB)'],
    ['the same for a waiting message', chat({ state: 'waiting_message', waitingMessageId: 'w', text: '' }), 'Please enter a message or attach a file'],
  ])('%s', async (_name, inputs, message) => {
    const { fx } = effects();
    expect(await send(inputs, fx)).toBe(false);
    expect(fx.onError).toHaveBeenCalledWith(message);
    expect([fx.addMessage, fx.createTodo, fx.updateAndStart, fx.clearSent].map((f) => (f as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([0, 0, 0, 0]);
  });

  it('accepts exactly 100,000 characters and ten attachments of exactly 50 MB', async () => {
    const { fx } = effects();
    expect(await send(chat({ text: 'a'.repeat(100_000), attachments: Array.from({ length: 10 }, (_, i) => att(`f${i}.pdf`, 52_428_800)) }), fx)).toBe(true);
  });
});

describe('a message to a todo', () => {
  it('sends the expanded text with the attachments without their bytes, and only then clears what it sent', async () => {
    const { fx, order } = effects({ expand: async () => 'Deploy to staging now' });
    (fx.addMessage as ReturnType<typeof vi.fn>).mockImplementation(async () => void order.push('addMessage'));
    const list = [att('a.pdf')];
    expect(await send(chat({ text: '@deploy staging', attachments: list }), fx)).toBe(true);
    expect(order).toEqual(['addMessage', 'clear']);
    expect(fx.clearSent).toHaveBeenCalledWith('@deploy staging', list);
    const input = (fx.addMessage as ReturnType<typeof vi.fn>).mock.calls[0]![0];
    expect(input).toMatchObject({ todoId: 't1', projectId: 'p1', content: 'Deploy to staging now', agentSettings: 'agent-1', scheduledTimestamp: 0, autoDone: false });
    expect(input.attachments).toEqual([expect.not.objectContaining({ data: expect.anything() })]);
    expect(input.attachments[0].id).toBe('id-a.pdf');
  });

  it('leaves text and attachments in the composer when the send fails, offers a retry and posts nothing else', async () => {
    const { fx } = effects({ expand: async () => 'expanded', addMessage: vi.fn(async () => Promise.reject(new Error('Usage limit reached for today'))) });
    const list = [att('a.pdf')];
    expect(await send(chat({ text: '@deploy staging', attachments: list }), fx)).toBe(false);
    expect(fx.clearSent).not.toHaveBeenCalled();
    expect(fx.onError).toHaveBeenCalledWith('Usage limit reached for today', true);
    expect(fx.addMessage).toHaveBeenCalledTimes(1);
  });

  it('a cancelled expansion sends nothing and reports nothing', async () => {
    const abort = new AbortController();
    const { fx } = effects({
      expand: vi.fn(async (t: string) => {
        abort.abort();
        return t;
      }),
    });
    expect(await send(chat({ text: '@deploy staging', signal: abort.signal }), fx)).toBe(false);
    expect([fx.addMessage, fx.clearSent, fx.onError].map((f) => (f as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([0, 0, 0]);
  });

  it.each([
    ['nothing typed since', 'hello', 'hello', ''],
    ['typed on after it', 'hello more words', 'hello', 'more words'],
    ['rewritten meanwhile', 'something else', 'hello', 'something else'],
    ['emptied meanwhile', '', 'hello', ''],
  ])('what stays after the send: %s', (_name, current, sent, left) => {
    expect(textAfterSend(current, sent)).toBe(left);
  });

  it('a send without a chosen time waits for a manual start', async () => {
    const { fx } = effects();
    await send(chat({ scheduledTimestamp: undefined }), fx);
    expect((fx.addMessage as ReturnType<typeof vi.fn>).mock.calls[0]![0].scheduledTimestamp).toBe(MANUAL_START);
  });
});

describe('a waiting message', () => {
  it('starts the todo with the trimmed text and marks the todo stale', async () => {
    const { fx } = effects();
    expect(await send(chat({ state: 'waiting_message', waitingMessageId: 'w1', text: '  go on  ' }), fx)).toBe(true);
    expect(fx.updateAndStart).toHaveBeenCalledWith({ todoId: 't1', messageId: 'w1', content: 'go on', agentSettings: 'agent-1', autoDone: false });
    expect(fx.markTodoStale).toHaveBeenCalledWith('t1');
    expect(fx.clearSent).toHaveBeenCalled();
  });

  it('refuses attachments it cannot carry and keeps them', async () => {
    const { fx } = effects();
    expect(await send(chat({ state: 'waiting_message', waitingMessageId: 'w1', attachments: [att('a.pdf')] }), fx)).toBe(false);
    expect(fx.onError).toHaveBeenCalledWith(WAITING_WITH_ATTACHMENTS);
    expect(fx.clearSent).not.toHaveBeenCalled();
    expect(fx.updateAndStart).not.toHaveBeenCalled();
  });

  it.each([
    ['no message id', chat({ state: 'waiting_message', waitingMessageId: null }), 'Missing todo or message ID'],
    ['a failure', chat({ state: 'waiting_message', waitingMessageId: 'w' }), 'Failed to process message'],
  ])('%s', async (_name, inputs, message) => {
    const { fx } = effects({ updateAndStart: vi.fn(async () => Promise.reject(new Error(''))) });
    expect(await send(inputs, fx)).toBe(false);
    expect((fx.onError as ReturnType<typeof vi.fn>).mock.calls[0]![0]).toBe(message);
    expect(fx.clearSent).not.toHaveBeenCalled();
  });
});

describe('a new todo', () => {
  const cta = (over: Partial<SendInputs> = {}) => chat({ variant: 'cta', todoId: null, ...over });

  it('is named after its only attachment when there is no text', async () => {
    const { fx } = effects();
    expect(await send(cta({ text: '', attachments: [att('quarterly_sales-report final.pdf')], viewId: 'v1' }), fx)).toBe(true);
    expect((fx.createTodo as ReturnType<typeof vi.fn>).mock.calls[0]![0]).toMatchObject({ content: 'quarterly sales report final.pdf', todoId: 'new-id', projectId: 'p1' });
    expect(fx.openTodo).toHaveBeenCalledWith('created', 'v1');
    expect(fx.clearSent).toHaveBeenCalled();
  });

  it.each([
    ['no result', async () => null, 'Failed to create todo'],
    ['a thrown error', async () => Promise.reject(new Error('Project not found')), 'Project not found'],
  ])('%s leaves the composer as it was', async (_name, createTodo, message) => {
    const { fx } = effects({ createTodo: vi.fn(createTodo) });
    expect(await send(cta(), fx)).toBe(false);
    expect((fx.onError as ReturnType<typeof vi.fn>).mock.calls[0]![0]).toBe(message);
    expect(fx.clearSent).not.toHaveBeenCalled();
  });

  it('hands the created id to the callback instead of opening it', async () => {
    const onCreated = vi.fn();
    const { fx } = effects();
    await send(cta({ onCreated, consultation: true }), fx);
    expect(onCreated).toHaveBeenCalledWith('created');
    expect(fx.openTodo).not.toHaveBeenCalled();
    expect((fx.createTodo as ReturnType<typeof vi.fn>).mock.calls[0]![0].content).toMatch(/^hello\n\nTell me what you can help/);
  });
});
