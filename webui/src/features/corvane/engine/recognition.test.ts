import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { effectiveSttProvider } from '../stores/settings';
import { createChatEngine, HEARD_REVIEW_MS } from './chatEngine';
import { localRecognitionKind } from './recognition';
import type { EngineConfig, EngineEvent } from './types';

function config(language = 'en'): EngineConfig {
  return {
    persona: 'You are a test.',
    tools: [],
    speech: { language, provider: 'webspeech', model: '', micDeviceId: '', eotThreshold: 0.7, bargeInMinChars: 6, keyTerms: [], endpointLatency: 0, endpointSensitivity: -0.5 },
    fetchSttToken: async () => 'token',
    usageUrl: 'http://api.test/api/v1/stt/usage',
    llmUrl: 'http://api.test/api/v1/llm',
    apiKey: 'qm_key',
    voice: { kind: 'local', voiceId: 'en_US-joe-medium', speed: 1.2 },
    history: [],
    held: false,
  };
}

let native: FakeNative | null = null;
afterEach(() => {
  native?.uninstall();
  native = null;
  vi.unstubAllGlobals();
});

describe('the recognition that works here', () => {
  it.each([
    ['the desktop application, English', true, true, 'en', 'offline'],
    ['the desktop application beside a browser recogniser', true, true, 'en-US', 'offline'],
    ['the desktop application, German, a browser recogniser', true, true, 'de', 'browser'],
    ['the desktop application, German', true, false, 'de', null],
    ['Chromium', false, true, 'en', 'browser'],
    ['a browser without recognition', false, false, 'en', null],
  ] as const)('%s: %s', (_name, desktop, browser, lang, want) => {
    if (desktop) native = installFakeNative();
    if (browser) vi.stubGlobal('webkitSpeechRecognition', class {});
    expect(localRecognitionKind(lang)).toBe(want);
    // The local-voice mode listens with it; a paid provider only where nothing is there.
    expect(effectiveSttProvider({ voiceMode: 'local', sttProvider: 'webspeech', sttLang: lang.slice(0, 2) }, localRecognitionKind(lang))).toBe(want ? 'webspeech' : lang === 'en' ? 'deepgram' : 'soniox');
  });

  it('in the desktop application the native recogniser’s words become the engine’s stt reports, a stale session’s are dropped, stop ends it', async () => {
    let resolveStart: (n: number) => void = () => undefined;
    native = installFakeNative({
      'plugin:speech|start': () => new Promise<number>((r) => (resolveStart = r)),
      'plugin:speech|stop': () => null,
    });
    const events: EngineEvent[] = [];
    const engine = createChatEngine(config(), (e) => events.push(e));
    const started = engine.start();
    await vi.waitFor(() => expect(native!.calls).toContainEqual({ cmd: 'plugin:speech|start', args: { lang: 'en' } }));
    // Words of an older session, and words before the reply that turn out to be another's.
    native.emit('speech-heard', { session: 1, text: 'stale words', final: false });
    resolveStart(2);
    await started;
    expect(events).toContainEqual({ type: 'state', state: 'listening' });
    native.emit('speech-heard', { session: 1, text: 'stale words', final: true });
    native.emit('speech-heard', { session: 2, text: 'open the', final: false });
    native.emit('speech-heard', { session: 2, text: 'open the billing', final: false });
    native.emit('speech-heard', { session: 2, text: 'open the billing page', final: true });
    // Words that came while the reply was on its way are handed on once it names the session.
    await vi.waitFor(() => expect(events.filter((e) => e.type === 'stt')).toEqual([
      { type: 'stt', text: 'open the', turnComplete: false, committed: false },
      { type: 'stt', text: 'open the billing', turnComplete: false, committed: false },
      // The finished turn waits, shown, before it goes to the model.
      { type: 'stt', text: 'open the billing page', turnComplete: false, committed: true },
    ]));
    expect(events).toContainEqual({ type: 'review', text: 'open the billing page', ms: HEARD_REVIEW_MS });
    // A failure of the running session is said, not swallowed.
    native.emit('speech-ended', { session: 2, error: 'Resource busy' });
    expect(events).toContainEqual({ type: 'diag', message: 'Speech recognition: Resource busy', listening: false });
    engine.stop();
    await vi.waitFor(() => expect(native!.commands()).toContain('plugin:speech|stop'));
    expect(native.listeners('speech-heard')).toBe(0);
  });

  it('the page’s missing microphone costs the offline recogniser only the voice activity', async () => {
    native = installFakeNative({ 'plugin:speech|start': () => 1, 'plugin:speech|stop': () => null });
    vi.stubGlobal('navigator', {});
    const events: EngineEvent[] = [];
    const engine = createChatEngine({ ...config(), runtime: { vad: { MicVAD: {} }, vadBase: '/', ortBase: '/' } as never }, (e) => events.push(e));
    await engine.start();
    expect(events).toContainEqual({ type: 'diag', message: 'Voice activity unavailable: No microphone found' });
    expect(events.some((e) => e.type === 'diag' && e.listening === false)).toBe(false);
    expect(events.at(-1)).toEqual({ type: 'state', state: 'listening' });
    engine.stop();
  });

  it('a native start that fails says why', async () => {
    native = installFakeNative({ 'plugin:speech|start': () => Promise.reject('no microphone: Could not open device.') });
    const events: EngineEvent[] = [];
    const engine = createChatEngine(config(), (e) => events.push(e));
    await engine.start();
    await vi.waitFor(() => expect(events).toContainEqual({ type: 'diag', message: 'Speech recognition: no microphone: Could not open device.', listening: false }));
    expect(native.listeners('speech-heard')).toBe(0);
    engine.stop();
  });
});
