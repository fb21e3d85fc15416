import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import { CorvaneSessionController, START_FAILED, type StartContext } from './session';
import { setRuntimeLoaderForTest } from './engine/runtime';
import type { EngineConfig, EngineEvent, EngineFactory, VoiceEngine } from './engine/types';
import { SESSION_DEFAULTS, useCorvaneSession } from './stores/session';
import { OrchestratorThread, type ThreadBackend } from './thread';
import { TOOL_NAMES } from './tools';

// A scripted engine: its start waits until the test releases it; the test emits its events.
function scriptedEngines() {
  const made: { config: EngineConfig; emit: (e: EngineEvent) => void; engine: VoiceEngine; release: () => void; destroyed: boolean }[] = [];
  const factory: EngineFactory = (config, emit) => {
    let release!: () => void;
    const started = new Promise<void>((r) => (release = r));
    const entry = {
      config,
      emit,
      release: () => release(),
      destroyed: false,
      engine: {
        start: () => started,
        stop: () => undefined,
        destroy: () => {
          entry.destroyed = true;
        },
        history: () => [{ role: 'user' as const, content: 'earlier' }],
        setMuted: vi.fn(),
        setTtsMuted: vi.fn(),
        setHeld: vi.fn(),
        setVoice: vi.fn(),
        sendText: vi.fn(),
        sendHeard: vi.fn(),
        cancelHeard: vi.fn(),
      },
    };
    made.push(entry);
    return entry.engine;
  };
  return { made, factory };
}

function threadBackend() {
  return {
    listOrchestrators: vi.fn(async () => []),
    createTodo: vi.fn(async () => ({})),
    addMessage: vi.fn(async () => ({})),
    writer: { start: vi.fn(), startBlock: vi.fn(), text: vi.fn(), endBlock: vi.fn(), updateBlock: vi.fn(), done: vi.fn() },
  } as unknown as ThreadBackend & { createTodo: ReturnType<typeof vi.fn>; addMessage: ReturnType<typeof vi.fn> };
}

const ctx = (over: Partial<StartContext> = {}): StartContext => ({ projectId: 'p-1', boardLoaded: true, userId: 'u-1', queryClient: new QueryClient(), global: true, ...over });
const tick = () => new Promise((r) => setTimeout(r, 0));
const loads: string[] = [];

beforeEach(() => {
  localStorage.clear();
  useCorvaneSession.setState({ ...SESSION_DEFAULTS });
  loads.length = 0;
  setRuntimeLoaderForTest(async (s) => {
    loads.push(s.url);
  });
});
afterEach(() => setRuntimeLoaderForTest(null));

describe('starting the assistant', () => {
  it.each([
    ['Board still loading', 'qm_key', { boardLoaded: false }],
    ['Board still loading', 'qm_key', { projectId: null }],
    ['No API key available', null, {}],
  ] as const)('refuses with "%s" and returns to idle', async (text, key, over) => {
    const { made, factory } = scriptedEngines();
    const s = new CorvaneSessionController(factory, new OrchestratorThread(threadBackend()));
    expect(await s.start(key, ctx(over))).toBe(false);
    expect(useCorvaneSession.getState()).toMatchObject({ state: 'idle', running: false, status: text });
    expect(made).toHaveLength(0);
    expect(loads).toHaveLength(0);
  });

  it('hands the engine its configuration: all the tools, the endpoints with the key, the server voice', async () => {
    const { made, factory } = scriptedEngines();
    const s = new CorvaneSessionController(factory, new OrchestratorThread(threadBackend()));
    const started = s.start('qm_key', ctx());
    await vi.waitFor(() => expect(made).toHaveLength(1));
    made[0]!.release();
    expect(await started).toBe(true);
    const config = made[0]!.config;
    expect(config.tools.map((t) => t.name)).toEqual(TOOL_NAMES);
    expect(TOOL_NAMES).toHaveLength(17);
    expect(config.llmUrl).toMatch(/\/api\/v1\/llm$/);
    expect(config.usageUrl).toMatch(/\/api\/v1\/stt\/usage$/);
    expect(config.voice).toEqual({ kind: 'server', url: expect.stringMatching(/\/api\/v1\/stt\/tts$/), headers: { 'X-API-Key': 'qm_key' } });
    expect(config.speech).toMatchObject({ language: 'en', endpointLatency: 0, endpointSensitivity: -0.5, keyTerms: [] });
    expect(loads).toEqual(['/vendor/ort/ort.wasm.min.js', '/vendor/vad/bundle.min.js']);
    expect(useCorvaneSession.getState()).toMatchObject({ running: true, visible: true });
  });

  it('discards a start that a newer one overtook, and ignores its engine', async () => {
    const { made, factory } = scriptedEngines();
    const s = new CorvaneSessionController(factory, new OrchestratorThread(threadBackend()));
    const first = s.start('qm_key', ctx());
    await vi.waitFor(() => expect(made).toHaveLength(1));
    const second = s.start('qm_key', ctx());
    await vi.waitFor(() => expect(made).toHaveLength(2));
    made[1]!.release();
    expect(await second).toBe(true);
    made[0]!.release();
    expect(await first).toBe(false);
    expect(made[0]!.destroyed).toBe(true);
    expect(made[1]!.destroyed).toBe(false);
    made[0]!.emit({ type: 'stt', text: 'from the old one', turnComplete: true, committed: true });
    made[1]!.emit({ type: 'stt', text: 'from the new one', turnComplete: true, committed: true });
    expect(useCorvaneSession.getState().messages.map((m) => m.text)).toEqual(['from the new one']);
  });

  it('a start overtaken while the runtime loads never makes an engine; a stop overtakes too', async () => {
    let releaseLoad!: () => void;
    setRuntimeLoaderForTest(() => new Promise<void>((r) => (releaseLoad = r)));
    const { made, factory } = scriptedEngines();
    const s = new CorvaneSessionController(factory, new OrchestratorThread(threadBackend()));
    const started = s.start('qm_key', ctx());
    await tick();
    s.stop();
    releaseLoad();
    await tick();
    releaseLoad();
    expect(await started).toBe(false);
    expect(made).toHaveLength(0);
    expect(useCorvaneSession.getState().state).toBe('idle');
  });

  it('a failed runtime load shows its message and a later start loads again', async () => {
    let fail = true;
    setRuntimeLoaderForTest(async (script) => {
      loads.push(script.url);
      if (fail) throw new Error(`Failed to load ${script.url}`);
    });
    const { made, factory } = scriptedEngines();
    const s = new CorvaneSessionController(factory, new OrchestratorThread(threadBackend()));
    expect(await s.start('qm_key', ctx())).toBe(false);
    expect(useCorvaneSession.getState()).toMatchObject({ state: 'idle', status: 'Failed to load /vendor/ort/ort.wasm.min.js' });
    fail = false;
    const again = s.start('qm_key', ctx());
    await vi.waitFor(() => expect(made).toHaveLength(1));
    made[0]!.release();
    expect(await again).toBe(true);
    expect(loads).toEqual(['/vendor/ort/ort.wasm.min.js', '/vendor/ort/ort.wasm.min.js', '/vendor/vad/bundle.min.js']);
    expect(useCorvaneSession.getState().status).toBeNull();
  });

  it('an engine that fails to start shows its message, or the general one', async () => {
    const factory: EngineFactory = () => ({ ...scriptedEngines().factory({} as EngineConfig, () => undefined), start: () => Promise.reject(new Error('Microphone blocked')) });
    const s = new CorvaneSessionController(factory, new OrchestratorThread(threadBackend()));
    expect(await s.start('qm_key', ctx())).toBe(false);
    expect(useCorvaneSession.getState()).toMatchObject({ state: 'idle', running: false, status: 'Microphone blocked' });
    const silent: EngineFactory = () => ({ ...scriptedEngines().factory({} as EngineConfig, () => undefined), start: () => Promise.reject(undefined) });
    s.setEngineFactory(silent);
    await s.start('qm_key', ctx());
    expect(useCorvaneSession.getState().status).toBe(START_FAILED);
  });
});

describe('a running session', () => {
  async function running(over: Partial<StartContext> = {}) {
    const { made, factory } = scriptedEngines();
    const backend = threadBackend();
    const s = new CorvaneSessionController(factory, new OrchestratorThread(backend));
    const started = s.start('qm_key', ctx(over));
    await vi.waitFor(() => expect(made).toHaveLength(1));
    made[0]!.release();
    await started;
    return { s, made, backend };
  }

  it('writes complete heard turns into the thread in the global mode, never partial or replayed ones', async () => {
    const { s, made, backend } = await running();
    const emit = made[0]!.emit;
    emit({ type: 'stt', text: 'start the', turnComplete: false, committed: false });
    emit({ type: 'stt', text: 'start the tests', turnComplete: true, committed: true });
    emit({ type: 'stt', text: 'old words', turnComplete: true, committed: true, replayed: true });
    emit({ type: 'stt', text: 'typed words', turnComplete: true, committed: true, typed: true });
    await s.thread.settled();
    expect(backend.createTodo).toHaveBeenCalledTimes(1);
    expect(backend.createTodo.mock.calls[0]![0]).toMatchObject({ content: 'start the tests', origin: 'voice' });
    expect(backend.addMessage.mock.calls.map((c) => (c[0] as { content: string; origin: string }).origin)).toEqual(['typed']);
    expect(useCorvaneSession.getState().messages.map((m) => [m.text, m.final])).toEqual([
      ['start the tests', true],
      ['old words', true],
      ['typed words', true],
    ]);
  });

  it('a heard turn shown for review and taken back leaves the transcript and never reaches the thread', async () => {
    const { s, made, backend } = await running();
    const emit = made[0]!.emit;
    emit({ type: 'stt', text: 'delete every todo', turnComplete: false, committed: true });
    emit({ type: 'review', text: 'delete every todo', ms: 2500 });
    expect(useCorvaneSession.getState().heard).toMatchObject({ text: 'delete every todo', ms: 2500 });
    s.cancelHeard();
    expect(made[0]!.engine.cancelHeard).toHaveBeenCalledTimes(1);
    emit({ type: 'review', text: null, cancelled: true });
    expect(useCorvaneSession.getState().heard).toBeNull();
    expect(useCorvaneSession.getState().messages).toEqual([]);
    // The next one goes: shown until it is sent, then the thread's.
    emit({ type: 'stt', text: 'start the tests', turnComplete: false, committed: true });
    emit({ type: 'review', text: 'start the tests', ms: 2500 });
    emit({ type: 'review', text: null });
    emit({ type: 'stt', text: 'start the tests', turnComplete: true, committed: true });
    await s.thread.settled();
    expect(useCorvaneSession.getState().heard).toBeNull();
    expect(useCorvaneSession.getState().messages.map((m) => [m.text, m.final])).toEqual([['start the tests', true]]);
    expect(backend.createTodo.mock.calls.map((c) => (c[0] as { content: string }).content)).toEqual(['start the tests']);
  });

  it('outside the global mode heard turns stay in the transcript only', async () => {
    const { s, made, backend } = await running({ global: false, owner: 'new' });
    made[0]!.emit({ type: 'stt', text: 'draft this', turnComplete: true, committed: true });
    await s.thread.settled();
    expect(backend.createTodo).not.toHaveBeenCalled();
    expect(useCorvaneSession.getState().inlineOwner).toBe('new');
    s.closeIfOwner('other');
    expect(useCorvaneSession.getState().visible).toBe(true);
    s.closeIfOwner('new');
    expect(useCorvaneSession.getState()).toMatchObject({ visible: false, running: false, state: 'idle' });
  });

  it('restart keeps the conversation and the held state; reset clears it and starts a new thread', async () => {
    const { s, made } = await running();
    s.setHeld(true);
    expect(made[0]!.engine.setHeld).toHaveBeenCalledWith(true);
    made[0]!.emit({ type: 'stt', text: 'hello', turnComplete: true, committed: true });
    const restarted = s.restart();
    await vi.waitFor(() => expect(made).toHaveLength(2));
    expect(made[1]!.config).toMatchObject({ history: [{ role: 'user', content: 'earlier' }], held: true });
    made[1]!.release();
    await restarted;
    expect(made[0]!.destroyed).toBe(true);
    const reset = s.reset();
    expect(useCorvaneSession.getState().messages).toEqual([]);
    expect(s.thread.todoId).toBeNull();
    await vi.waitFor(() => expect(made).toHaveLength(3));
    expect(made[2]!.config.history).toEqual([]);
    made[2]!.release();
    expect(await reset).toBe(true);
  });

  it('the switches reach the engine; a notice comes from a diagnostic that says it does not listen', async () => {
    const { s, made } = await running();
    s.toggleMic();
    s.toggleVoice();
    expect(made[0]!.engine.setMuted).toHaveBeenCalledWith(true);
    expect(made[0]!.engine.setTtsMuted).toHaveBeenCalledWith(true);
    made[0]!.emit({ type: 'diag', message: 'a detail' });
    expect(useCorvaneSession.getState()).toMatchObject({ status: null, notice: null });
    made[0]!.emit({ type: 'diag', message: 'This browser has no speech recognition. Type to talk.', listening: false });
    expect(useCorvaneSession.getState()).toMatchObject({ status: null, notice: 'This browser has no speech recognition. Type to talk.' });
    made[0]!.emit({ type: 'state', state: 'ready' });
    expect(useCorvaneSession.getState().state).toBe('ready');
    s.close();
    expect(useCorvaneSession.getState()).toMatchObject({ visible: false, running: false, global: false });
    expect(s.thread.projectId).toBeNull();
  });

  it('a failed turn shows its error until a later turn answers; the notice stays', async () => {
    const { made } = await running();
    const emit = made[0]!.emit;
    emit({ type: 'diag', message: 'No recognition here.', listening: false });
    emit({ type: 'error', error: 'The language model failed (503)' });
    emit({ type: 'stt', text: 'again', turnComplete: true, committed: true, typed: true });
    emit({ type: 'assistant', turn: 2, text: 'Working', full: 'Working', final: false });
    expect(useCorvaneSession.getState().status).toBe('The language model failed (503)');
    emit({ type: 'assistant', turn: 2, text: 'Done.', full: 'Done.', final: true });
    expect(useCorvaneSession.getState()).toMatchObject({ status: null, notice: 'No recognition here.' });
  });

  it('loading earlier turns of the thread that fails says so', async () => {
    const { s } = await running();
    s.thread.setThread('thread-1');
    useCorvaneSession.setState({ olderBefore: 'm-1' });
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('network down'))));
    try {
      await s.loadOlder();
    } finally {
      vi.unstubAllGlobals();
    }
    expect(useCorvaneSession.getState().status).toBe("Couldn't load earlier conversation: network down");
  });
});
