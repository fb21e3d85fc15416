import { afterEach, describe, expect, it, vi } from 'vitest';
import { TRACE_KEY, traceEvent } from './trace';

afterEach(() => {
  localStorage.clear();
  globalThis.__corvaneTrace = undefined;
  vi.restoreAllMocks();
});

describe('the debug trace', () => {
  it('is silent unless switched on in local storage', () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    traceEvent({ type: 'state', state: 'listening' });
    expect(log).not.toHaveBeenCalled();
    expect(globalThis.__corvaneTrace).toBeUndefined();
  });

  it('logs and keeps every event but partial assistant text', () => {
    localStorage.setItem(TRACE_KEY, '1');
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    traceEvent({ type: 'assistant', turn: 1, text: 'Hal', full: 'Hal', final: false });
    traceEvent({ type: 'assistant', turn: 1, text: 'Hello.', full: 'Hello.', final: true });
    traceEvent({ type: 'tool', id: 'c', name: 'list_todos', args: {}, running: false, result: { ok: false, text: 'offline' } });
    traceEvent({ type: 'stt', text: 'hi', turnComplete: true, committed: true });
    expect(log.mock.calls).toEqual([
      ['[corvane:assistant]', 'turn 1: Hello.'],
      ['[corvane:tool]', 'list_todos failed: offline'],
      ['[corvane:stt]', 'complete: hi'],
    ]);
    expect(globalThis.__corvaneTrace?.map((e) => e.type)).toEqual(['assistant', 'tool', 'stt']);
  });
});
