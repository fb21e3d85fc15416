// @vitest-environment node
// The engine listening through a paid provider: a stand-in detector hands it microphone frames,
// the stand-in's provider socket hears a scripted turn, and the stand-in's model answers it.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { WebSocket } from 'undici';
import { startStandIn, type StandIn } from '../../../testing/standin';
import { createChatEngine } from './chatEngine';
import type { CloudProvider } from './cloud/connect';
import type { EngineConfig, EngineEvent } from './types';

let standIn: StandIn;
let apiKey = '';

beforeAll(async () => {
  standIn = await startStandIn();
  const bearer = await standIn.signIn('newcomer@quellmoth.test');
  const r = await fetch(`${standIn.base}/trpc/cookie/apiKey.getDefault?batch=1&input=${encodeURIComponent('{"0":{}}')}`, { headers: { authorization: `Bearer ${bearer}` } });
  apiKey = ((await r.json()) as [{ result: { data: { apiKey: string } } }])[0].result.data.apiKey;
});
afterAll(async () => standIn?.close());
beforeEach(async () => {
  await standIn.control('stt.reset');
  await standIn.control('corvane.reset');
  vi.stubGlobal('WebSocket', WebSocket);
  vi.stubGlobal('navigator', { mediaDevices: {} });
});
afterEach(() => vi.unstubAllGlobals());

// A detector on a microphone that plays 0.1 s frames of a quiet tone while it runs.
function frameDetector() {
  const state = { running: false, frames: 0 };
  const runtime = {
    vadBase: '',
    ortBase: '',
    vad: {
      MicVAD: {
        new: async (opts: { onFrameProcessed(p: unknown, f: Float32Array): void }) => {
          let timer: ReturnType<typeof setInterval> | undefined;
          const frame = Float32Array.from({ length: 1600 }, (_, i) => 0.1 * Math.sin(i / 5));
          const halt = () => {
            state.running = false;
            clearInterval(timer);
          };
          return {
            start() {
              halt();
              state.running = true;
              timer = setInterval(() => {
                state.frames++;
                opts.onFrameProcessed({}, frame);
              }, 20);
            },
            pause: halt,
            destroy: halt,
          };
        },
      },
    },
  };
  return { runtime, state };
}

async function until(ok: () => boolean | Promise<boolean>, what: string) {
  const end = Date.now() + 30_000;
  while (!(await ok())) {
    if (Date.now() > end) throw new Error(`waited 30 s for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

const MODELS: Record<CloudProvider, string> = { soniox: 'stt-rt-v5', deepgram: 'flux-general-en' };
const PATHS: Record<CloudProvider, string> = { soniox: '/__stt/soniox/transcribe-websocket', deepgram: '/__stt/deepgram/v2/listen' };

function engineFor(provider: CloudProvider, events: EngineEvent[], tokens: string[]) {
  const detector = frameDetector();
  const config: EngineConfig = {
    persona: 'You are a test.',
    tools: [],
    speech: { language: 'en', provider, model: MODELS[provider], micDeviceId: '', eotThreshold: 0.7, bargeInMinChars: 6, keyTerms: [], endpointLatency: 0, endpointSensitivity: -0.5 },
    fetchSttToken: async (p) => {
      const r = await fetch(`${standIn.base}/api/v1/stt/token?provider=${p}`, { headers: { 'x-api-key': apiKey } });
      if (!r.ok) throw new Error(`The speech token could not be fetched (${r.status})`);
      const { token } = (await r.json()) as { token: string };
      tokens.push(token);
      return token;
    },
    sttUrl: `${standIn.base.replace(/^http/, 'ws')}${PATHS[provider]}`,
    usageUrl: `${standIn.base}/api/v1/stt/usage`,
    llmUrl: `${standIn.base}/api/v1/llm`,
    apiKey,
    voice: { kind: 'local', voiceId: 'en_US-joe-medium', speed: 1.2 },
    history: [],
    held: false,
    runtime: detector.runtime,
  };
  return { engine: createChatEngine(config, (e) => events.push(e)), detector };
}

const lastState = (events: EngineEvent[]) => (events.filter((e) => e.type === 'state').at(-1) as { state: string } | undefined)?.state;
const sessions = async () => (await standIn.control<{ sessions: { finished: boolean; token: string; audioBytes: number }[] }>('stt.sessions')).sessions;

describe.each<CloudProvider>(['soniox', 'deepgram'])('the engine listening through %s', (provider) => {
  it('streams the microphone, shows the words as they come, answers the turn the provider ends, and ends its session on hold', async () => {
    await standIn.control('corvane.script', { replies: [{ text: 'On it.' }] });
    await standIn.control('stt.script', { provider, steps: [{ partial: 'create a' }, { say: 'create a todo to fix the login', end: true, afterBytes: 9600 }] });
    const events: EngineEvent[] = [];
    const tokens: string[] = [];
    const { engine, detector } = engineFor(provider, events, tokens);
    await engine.start();
    expect(events).toContainEqual({ type: 'state', state: 'listening' });
    await until(() => events.some((e) => e.type === 'assistant' && e.final), 'the answer');
    const heard = events.filter((e) => e.type === 'stt');
    expect(heard[0]).toMatchObject({ turnComplete: false, committed: false });
    expect(heard.at(-1)).toEqual({ type: 'stt', text: 'create a todo to fix the login', turnComplete: true, committed: true });
    expect(events.find((e) => e.type === 'assistant' && e.final)).toMatchObject({ full: 'On it.' });
    const { llm } = await standIn.control<{ llm: { messages: { role: string; content: string }[] }[] }>('corvane.calls');
    expect(llm[0]!.messages.at(-1)).toEqual({ role: 'user', content: 'create a todo to fix the login' });

    // Held: the microphone stops and the provider's session ends; released: a new one, with a new token.
    engine.setHeld(true);
    await until(async () => (await sessions())[0]?.finished === true, 'the held session to finish');
    expect(detector.state.running).toBe(false);
    expect(lastState(events)).toBe('ready');
    engine.setHeld(false);
    await until(async () => (await sessions()).length === 2 && (await sessions())[1]!.audioBytes > 0, 'a second session with audio');
    await until(() => lastState(events) === 'listening', 'listening again');
    expect(tokens).toHaveLength(2);
    expect(new Set(tokens).size).toBe(2);
    engine.stop();
    // The token never leaves the socket's protocols list: no event carries it.
    for (const token of tokens) expect(JSON.stringify(events)).not.toContain(token);
    expect(events.some((e) => e.type === 'error')).toBe(false);
  });

  it('a token the backend does not give is an error, and nothing is connected', async () => {
    await standIn.control('corvane.fail', { endpoint: 'token', status: 503 });
    const events: EngineEvent[] = [];
    const { engine } = engineFor(provider, events, []);
    await engine.start();
    const name = provider === 'soniox' ? 'Soniox' : 'Deepgram';
    expect(events).toContainEqual({ type: 'error', error: `The ${name} speech token could not be fetched: The speech token could not be fetched (503)` });
    expect(lastState(events)).toBe('ready');
    expect(await sessions()).toEqual([]);
    engine.stop();
  });

  it('the provider closing mid-turn is an error, the engine stops listening and still takes typed turns', async () => {
    await standIn.control('stt.script', { provider, steps: [{ partial: 'stop the' }, { close: 1011, afterBytes: 6400 }] });
    const events: EngineEvent[] = [];
    const { engine } = engineFor(provider, events, []);
    await engine.start();
    await until(() => events.some((e) => e.type === 'error'), 'the error');
    const name = provider === 'soniox' ? 'Soniox' : 'Deepgram';
    expect(events.find((e) => e.type === 'error')).toEqual({ type: 'error', error: `${name} closed the connection mid-turn (1011); what was said last was not heard` });
    expect(lastState(events)).toBe('ready');
    expect(events.some((e) => e.type === 'stt' && e.turnComplete)).toBe(false);
    engine.sendText('list my todos');
    await until(() => events.some((e) => e.type === 'assistant' && e.final), 'the answer to the typed turn');
    engine.stop();
  });
});
