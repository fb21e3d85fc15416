import { beforeEach, describe, expect, it, vi } from 'vitest';
import { OrchestratorThread, THREAD_SCHEDULED_AT, threadKey, type ThreadBackend } from './thread';

const PROJECT = 'p-1';

// A backend whose every call is logged when it starts and settles only when the test lets it,
// in whatever order the test chooses.
function scriptedBackend(found: { id: string }[] = []) {
  const log: string[] = [];
  const pending: (() => void)[] = [];
  const call = (name: string) => (...args: unknown[]) => {
    log.push(args.length ? `${name} ${JSON.stringify(args[args.length - 1])}` : name);
    return new Promise<void>((resolve) => pending.push(resolve));
  };
  const backend: ThreadBackend = {
    listOrchestrators: vi.fn(async () => found),
    createTodo: vi.fn(call('createTodo')) as ThreadBackend['createTodo'],
    addMessage: vi.fn(call('addMessage')) as ThreadBackend['addMessage'],
    writer: {
      start: call('start'),
      startBlock: (_t, _b, type) => call('startBlock')(type),
      text: (_t, _b, content) => call('text')(content),
      endBlock: () => call('endBlock')(),
      updateBlock: (_t, _b, status) => call('updateBlock')(status),
      done: call('done'),
    } as ThreadBackend['writer'],
  };
  // Settles whatever is waiting, newest first, until nothing is left.
  const drain = async () => {
    for (let i = 0; i < 100; i++) {
      await new Promise((r) => setTimeout(r, 0));
      const next = pending.pop();
      if (!next) return;
      next();
    }
  };
  return { backend, log, pending, drain };
}

beforeEach(() => localStorage.clear());

describe('the orchestrator thread', () => {
  it('creates the thread todo on the first user turn, remembers it, and adds later turns to it', async () => {
    const { backend, drain } = scriptedBackend();
    const thread = new OrchestratorThread(backend);
    thread.bind(PROJECT);
    void thread.user('Plan the launch', 'typed');
    void thread.user('  and the party  ', 'voice');
    await drain();
    await thread.settled();
    expect(backend.createTodo).toHaveBeenCalledTimes(1);
    const created = vi.mocked(backend.createTodo).mock.calls[0]![0];
    expect(created).toMatchObject({ projectId: PROJECT, content: 'Plan the launch', kind: 'orchestrator', origin: 'typed', scheduledTimestamp: THREAD_SCHEDULED_AT });
    expect(localStorage.getItem(threadKey(PROJECT))).toBe(created.todoId);
    expect(vi.mocked(backend.addMessage).mock.calls[0]![0]).toMatchObject({ todoId: created.todoId, content: 'and the party', origin: 'voice' });

    // Another page binds to the remembered thread without asking the backend.
    const again = scriptedBackend();
    const next = new OrchestratorThread(again.backend);
    next.bind(PROJECT);
    expect(next.todoId).toBe(created.todoId);
    expect(again.backend.listOrchestrators).not.toHaveBeenCalled();
  });

  it('without a remembered thread looks up the latest one; a new thread forgets it', async () => {
    const { backend, drain } = scriptedBackend([{ id: 'latest' }]);
    const thread = new OrchestratorThread(backend);
    thread.bind(PROJECT);
    void thread.user('hello', 'typed');
    await drain();
    await thread.settled();
    expect(backend.createTodo).not.toHaveBeenCalled();
    expect(vi.mocked(backend.addMessage).mock.calls[0]![0].todoId).toBe('latest');
    expect(localStorage.getItem(threadKey(PROJECT))).toBe('latest');
    thread.newThread();
    expect(localStorage.getItem(threadKey(PROJECT))).toBeNull();
    void thread.user('fresh start', 'typed');
    await drain();
    await thread.settled();
    expect(backend.createTodo).toHaveBeenCalledTimes(1);
  });

  it('writes a turn one call at a time, in the order it happened, even when calls settle out of order', async () => {
    const { backend, log, pending, drain } = scriptedBackend();
    const thread = new OrchestratorThread(backend);
    thread.bind(PROJECT);
    void thread.user('what is open?', 'typed');
    thread.engineEvent({ type: 'assistant', turn: 1, text: 'Looking.', full: 'Looking.', final: false });
    thread.engineEvent({ type: 'tool', id: 'c1', name: 'list_todos', args: {}, running: true });
    thread.engineEvent({ type: 'tool', id: 'c1', name: 'list_todos', args: {}, running: false, result: { ok: true, text: '2 todos' } });
    thread.engineEvent({ type: 'tool', id: 'c2', name: 'stop_todo', args: {}, running: true });
    thread.engineEvent({ type: 'tool', id: 'c2', name: 'stop_todo', args: {}, running: false, result: { ok: false, text: 'no' } });
    thread.engineEvent({ type: 'assistant', turn: 1, text: 'Two are open.', full: 'Looking.\n\nTwo are open.', final: true });
    thread.engineEvent({ type: 'assistant', turn: 2, text: 'Anything else?', full: 'Anything else?', final: true });
    // Only one call is ever in flight.
    for (let i = 0; i < 40; i++) {
      await new Promise((r) => setTimeout(r, 0));
      expect(pending.length).toBeLessThanOrEqual(1);
      pending.shift()?.();
    }
    await drain();
    await thread.settled();
    expect(log.map((l) => l.replace(/ \{.*|"/g, '').trim())).toEqual([
      'createTodo',
      'start',
      'startBlock tool',
      'updateBlock COMPLETED',
      'endBlock',
      'startBlock tool',
      'updateBlock ERROR',
      'endBlock',
      'startBlock text',
      'text Looking.\\n\\nTwo are open.',
      'endBlock',
      'done',
      'start',
      'startBlock text',
      'text Anything else?',
      'endBlock',
      'done',
    ]);
  });

  it('an engine error closes the open message; assistant text before any thread is dropped', async () => {
    const { backend, log, drain } = scriptedBackend();
    const thread = new OrchestratorThread(backend);
    thread.bind(PROJECT);
    thread.engineEvent({ type: 'assistant', turn: 1, text: 'Hi there', full: 'Hi there', final: true });
    await drain();
    await thread.settled();
    expect(log).toEqual([]);
    void thread.user('go', 'typed');
    thread.engineEvent({ type: 'tool', id: 'c1', name: 'get_view', args: {}, running: true });
    thread.engineEvent({ type: 'error', error: 'The language model failed (500)' });
    await drain();
    await thread.settled();
    expect(log.map((l) => l.split(' ')[0])).toEqual(['createTodo', 'start', 'startBlock', 'done']);
  });
});
