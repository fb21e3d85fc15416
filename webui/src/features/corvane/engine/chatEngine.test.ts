import { afterEach, describe, expect, it, vi } from 'vitest';
import { createChatEngine } from './chatEngine';
import type { EngineConfig, EngineEvent } from './types';

function config(over: Partial<EngineConfig> = {}): EngineConfig {
  return {
    persona: 'You are a test.',
    tools: [{ name: 'list_todos', description: '', parameters: {}, run: async (args) => ({ ok: true, text: `listed ${String(args.limit)}` }) }],
    speech: { language: 'en', provider: 'webspeech', model: '', micDeviceId: '', eotThreshold: 0.7, bargeInMinChars: 6, keyTerms: [], endpointLatency: 0, endpointSensitivity: -0.5 },
    fetchSttToken: async () => 'token',
    usageUrl: 'http://api.test/api/v1/stt/usage',
    llmUrl: 'http://api.test/api/v1/llm',
    apiKey: 'qm_key',
    voice: { kind: 'local', voiceId: 'en_US-joe-medium', speed: 1.2 },
    history: [],
    held: false,
    ...over,
  };
}

// A model that answers from a list, recording what it was sent.
function scriptedModel(replies: unknown[]) {
  const sent: { headers: Record<string, string>; body: { messages: { role: string; content: string }[]; tools: { name: string }[] } }[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      sent.push({ headers: init.headers as Record<string, string>, body: JSON.parse(String(init.body)) });
      const reply = replies.shift();
      if (reply === 500) return new Response('no', { status: 500 });
      return new Response(JSON.stringify(reply ?? { text: 'Okay.' }), { headers: { 'content-type': 'application/json' } });
    }),
  );
  return sent;
}

afterEach(() => vi.unstubAllGlobals());

describe('the page engine', () => {
  it('takes a typed turn, runs the tool the model calls, feeds the result back and answers', async () => {
    const sent = scriptedModel([{ text: 'Let me look.', toolCalls: [{ id: 'c1', name: 'list_todos', args: { limit: 3 } }] }, { text: 'You have three.' }]);
    const events: EngineEvent[] = [];
    const engine = createChatEngine(config(), (e) => events.push(e));
    await engine.start();
    engine.sendText('  what is open?  ');
    await vi.waitFor(() => expect(events.at(-1)).toEqual({ type: 'state', state: 'ready' }));
    const kinds = events.map((e) => (e.type === 'tool' ? `tool ${e.running ? 'running' : e.result?.text}` : e.type === 'assistant' ? `assistant ${e.final ? 'final' : 'partial'}` : e.type));
    // This page has no speech synthesis: the local voice says so and the turn still ends.
    expect(kinds).toEqual(['diag', 'state', 'stt', 'state', 'assistant partial', 'tool running', 'tool listed 3', 'assistant final', 'diag', 'state']);
    expect(events.find((e) => e.type === 'diag')).toMatchObject({ listening: false, message: 'This browser has no speech recognition. Type to talk.' });
    expect(events.at(-3)).toMatchObject({ full: 'Let me look.\n\nYou have three.', text: 'You have three.', turn: 1 });
    expect(sent[0]!.headers['x-api-key']).toBe('qm_key');
    expect(sent[0]!.body.messages).toEqual([
      { role: 'system', content: 'You are a test.' },
      { role: 'user', content: 'what is open?' },
    ]);
    expect(sent[1]!.body.messages.at(-1)).toEqual({ role: 'tool', toolCallId: 'c1', content: 'listed 3' });
    expect(engine.history().map((t) => t.role)).toEqual(['user', 'assistant', 'tool', 'assistant']);
  });

  it('a failing model is an error event, an unknown tool a failed result; after stop nothing is reported', async () => {
    scriptedModel([{ toolCalls: [{ id: 'c1', name: 'nope', args: {} }] }, 500]);
    const events: EngineEvent[] = [];
    const engine = createChatEngine(config(), (e) => events.push(e));
    engine.sendText('go');
    await vi.waitFor(() => expect(events.some((e) => e.type === 'error')).toBe(true));
    expect(events.find((e) => e.type === 'tool' && !e.running)).toMatchObject({ result: { ok: false, text: 'Unknown tool: nope' } });
    expect(events.find((e) => e.type === 'error')).toMatchObject({ error: 'The language model failed (500)' });
    engine.stop();
    const n = events.length;
    engine.sendText('again');
    await new Promise((r) => setTimeout(r, 10));
    expect(events).toHaveLength(n);
  });

  it('a paid provider without the voice-activity runtime has no audio to send: no token is spent, and it says why', async () => {
    scriptedModel([]);
    const fetchSttToken = vi.fn(async () => 'tok');
    const events: EngineEvent[] = [];
    const engine = createChatEngine(config({ fetchSttToken, speech: { ...config().speech, provider: 'deepgram' } }), (e) => events.push(e));
    await engine.start();
    expect(fetchSttToken).not.toHaveBeenCalled();
    expect(events[0]).toMatchObject({ type: 'diag', listening: false, message: 'Voice input needs the voice-activity runtime, which did not load. Type to talk.' });
    expect(events[1]).toEqual({ type: 'state', state: 'ready' });
  });

  it('the local voice speaks with the closest offline voice; words over it interrupt it, its own words heard back do not', async () => {
    scriptedModel([{ text: 'Here is the plan for today.' }]);
    const spoken: { text: string; voice: string | null; rate: number; lang: string }[] = [];
    let current: { onstart?: () => void; onerror?: (e: { error: string }) => void } | null = null;
    const synth = {
      getVoices: () => [
        { name: 'cmu_us_slt', voiceURI: 'cmu_us_slt', lang: 'en-US', localService: true },
        { name: 'cmu_us_rms', voiceURI: 'cmu_us_rms', lang: 'en-US', localService: true },
      ],
      speak: vi.fn((u: { text: string; voice: { name: string } | null; rate: number; lang: string; onstart?: () => void }) => {
        spoken.push({ text: u.text, voice: u.voice?.name ?? null, rate: u.rate, lang: u.lang });
        current = u;
        setTimeout(() => u.onstart?.(), 0);
      }),
      // Cancelling interrupts the utterance, as the browsers report it.
      cancel: vi.fn(() => current?.onerror?.({ error: 'interrupted' })),
    };
    vi.stubGlobal('speechSynthesis', synth);
    vi.stubGlobal(
      'SpeechSynthesisUtterance',
      class {
        voice: unknown = null;
        rate = 1;
        lang = '';
        constructor(public text: string) {}
      },
    );
    const recognizers: { onresult: ((e: unknown) => void) | null }[] = [];
    vi.stubGlobal(
      'webkitSpeechRecognition',
      class {
        onresult = null;
        constructor() {
          recognizers.push(this);
        }
        start() {}
        stop() {}
      },
    );
    const events: EngineEvent[] = [];
    const engine = createChatEngine(config({ reviewMs: 10 }), (e) => events.push(e));
    await engine.start();
    engine.sendText('what is the plan?');
    await vi.waitFor(() => expect(events).toContainEqual({ type: 'state', state: 'speaking' }));
    expect(spoken).toEqual([{ text: 'Here is the plan for today.', voice: 'cmu_us_rms', rate: 1.2, lang: 'en-US' }]);
    const hear = (transcript: string, isFinal = false) => recognizers[0]!.onresult!({ resultIndex: 0, results: [Object.assign([{ transcript }], { isFinal })] });
    hear('the plan for today');
    expect(events.at(-1)).toEqual({ type: 'echo', text: 'the plan for today' });
    expect(synth.cancel).not.toHaveBeenCalled();
    hear('no wait');
    expect(synth.cancel).toHaveBeenCalledTimes(1);
    expect(events).toContainEqual({ type: 'diag', message: 'Barge-in: the assistant stopped speaking' });
    hear('no wait, stop', true);
    expect(events).toContainEqual({ type: 'review', text: 'no wait, stop', ms: 10 });
    await vi.waitFor(() => expect(events).toContainEqual({ type: 'stt', text: 'no wait, stop', turnComplete: true, committed: true }));
    engine.stop();
  });

  it('shows a heard turn before it goes to the model: taken back it goes nowhere, more words join it, Send now sends it', async () => {
    const sent = scriptedModel([{ text: 'On it.' }]);
    const recognizers: { onresult: ((e: unknown) => void) | null }[] = [];
    vi.stubGlobal(
      'webkitSpeechRecognition',
      class {
        onresult = null;
        constructor() {
          recognizers.push(this);
        }
        start() {}
        stop() {}
      },
    );
    const events: EngineEvent[] = [];
    // Long enough that only the user's answer ends the wait in this test.
    const engine = createChatEngine(config({ reviewMs: 60_000 }), (e) => events.push(e));
    await engine.start();
    const hear = (transcript: string, isFinal: boolean) => recognizers[0]!.onresult!({ resultIndex: 0, results: [Object.assign([{ transcript }], { isFinal })] });
    const reviews = () => events.filter((e) => e.type === 'review');

    hear('delete every todo', true);
    expect(reviews()).toEqual([{ type: 'review', text: 'delete every todo', ms: 60_000 }]);
    expect(events.some((e) => e.type === 'stt' && e.turnComplete)).toBe(false);
    engine.cancelHeard();
    expect(reviews().at(-1)).toEqual({ type: 'review', text: null, cancelled: true });
    engine.sendHeard();
    expect(sent).toHaveLength(0);
    expect(engine.history()).toEqual([]);

    hear('start the tests', true);
    hear('on the', false);
    expect(events.at(-1)).toMatchObject({ type: 'stt', text: 'start the tests on the', turnComplete: false });
    hear('on the laptop', true);
    expect(reviews().at(-1)).toEqual({ type: 'review', text: 'start the tests on the laptop', ms: 60_000 });
    engine.sendHeard();
    expect(events).toContainEqual({ type: 'stt', text: 'start the tests on the laptop', turnComplete: true, committed: true });
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]!.body.messages.at(-1)).toEqual({ role: 'user', content: 'start the tests on the laptop' });
    engine.stop();
  });

  it('a heard turn goes by itself once its moment has passed, and not after a stop', async () => {
    const sent = scriptedModel([{ text: 'On it.' }]);
    const recognizers: { onresult: ((e: unknown) => void) | null }[] = [];
    vi.stubGlobal(
      'webkitSpeechRecognition',
      class {
        onresult = null;
        constructor() {
          recognizers.push(this);
        }
        start() {}
        stop() {}
      },
    );
    const engine = createChatEngine(config({ reviewMs: 30 }), () => undefined);
    await engine.start();
    const hear = (transcript: string) => recognizers[0]!.onresult!({ resultIndex: 0, results: [Object.assign([{ transcript }], { isFinal: true })] });
    hear('what is running');
    await vi.waitFor(() => expect(sent.map((s) => s.body.messages.at(-1)?.content)).toEqual(['what is running']));
    hear('and the rest');
    engine.stop();
    await new Promise((r) => setTimeout(r, 80));
    expect(sent).toHaveLength(1);
  });
});
