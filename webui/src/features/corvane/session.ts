// The assistant's session: one in the page. It checks what a start needs, loads the voice
// runtime, hands the engine its configuration, turns the engine's events into the transcript
// and the thread's writes, and answers the switches (mute, voice, hold) and the ends.
import type { QueryClient } from '@tanstack/react-query';
import { rpc } from '../../lib/api/trpc';
import { settings as backendSettings } from '../../lib/api/settings';
import { errorText } from '../../lib/errors';
import { createLogger } from '../../lib/logger';
import { createChatEngine } from './engine/chatEngine';
import { localRecognitionKind } from './engine/recognition';
import { loadVoiceRuntime } from './engine/runtime';
import type { EngineConfig, EngineEvent, EngineFactory, EngineTurn, EngineVoice, VoiceEngine } from './engine/types';
import type { ActivityRuntime } from './engine/voiceActivity';
import { KEY_TERMS, PERSONA } from './persona';
import { patchSession, SESSION_DEFAULTS, useCorvaneSession } from './stores/session';
import { defaultLocalVoice, effectiveSttProvider, sttModelFor, useVoiceSettings, type SttProvider } from './stores/settings';
import { OrchestratorThread } from './thread';
import { corvaneTools, type ComposerHost } from './tools';
import { traceEvent } from './trace';
import { fromThread, applyToTranscript } from './transcript';
import { pingEndpoints, sttToken, warmSttToken } from './warmup';

const log = createLogger('corvane');

export const START_FAILED = 'Failed to start voice agent';
const OLDER_PAGE = 20;
const THREAD_MESSAGES = 50;

export interface StartContext {
  projectId: string | null;
  boardLoaded: boolean;
  userId: string | null;
  queryClient: QueryClient;
  // Global mode: the assistant of the whole board, whose heard turns go into its thread.
  global?: boolean;
  // The page that hosts the assistant inline ("new", ...), or none.
  owner?: string | null;
  model?: string;
}

const apiV1 = () => `${backendSettings().BASE_URL_HTTP}/api/v1`;
export const corvaneUrls = () => ({ llm: `${apiV1()}/llm`, tts: `${apiV1()}/stt/tts`, usage: `${apiV1()}/stt/usage`, token: `${apiV1()}/stt/token` });

async function fetchSttTokenWith(apiKey: string, provider: SttProvider): Promise<string> {
  const r = await fetch(`${corvaneUrls().token}?provider=${encodeURIComponent(provider)}`, { headers: { 'x-api-key': apiKey } });
  if (!r.ok) throw new Error(`The speech token could not be fetched (${r.status})`);
  return ((await r.json()) as { token: string }).token;
}

// The engine's own message when it gave one, else the general text.
function startFailure(e: unknown): string {
  const text = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
  return text.trim() || START_FAILED;
}

export class CorvaneSessionController {
  private engine: VoiceEngine | null = null;
  private generation = 0;
  private userTurn = 0;
  private apiKey: string | null = null;
  private context: StartContext | null = null;
  private composerHost: ComposerHost | null = null;
  readonly thread: OrchestratorThread;

  constructor(
    private factory: EngineFactory = createChatEngine,
    thread?: OrchestratorThread,
  ) {
    this.thread = thread ?? new OrchestratorThread();
  }

  setEngineFactory(factory: EngineFactory): void {
    this.factory = factory;
  }

  // The composer that hosts the session creates the todos the assistant asks for.
  hostComposer(host: ComposerHost | null): () => void {
    this.composerHost = host;
    return () => {
      if (this.composerHost === host) this.composerHost = null;
    };
  }

  private voice(apiKey: string): EngineVoice {
    const s = useVoiceSettings.getState();
    if (s.voiceMode === 'pro') return { kind: 'server', url: corvaneUrls().tts, headers: { 'X-API-Key': apiKey } };
    return { kind: 'local', voiceId: s.voiceId || defaultLocalVoice(s.sttLang), speed: s.speed };
  }

  private config(apiKey: string, ctx: StartContext & { projectId: string }, history: EngineTurn[], held: boolean, runtime: ActivityRuntime): EngineConfig {
    const s = useVoiceSettings.getState();
    const provider = effectiveSttProvider(s, localRecognitionKind(s.sttLang));
    return {
      persona: PERSONA,
      tools: corvaneTools({
        projectId: ctx.projectId,
        userId: ctx.userId,
        queryClient: ctx.queryClient,
        composer: () => this.composerHost,
        sessionRunning: () => useCorvaneSession.getState().running,
      }),
      model: ctx.model,
      speech: {
        language: s.sttLang,
        provider,
        model: sttModelFor(provider, s.sttLang, s.sttModel),
        micDeviceId: s.micDeviceId,
        eotThreshold: s.sttEotThreshold,
        bargeInMinChars: s.bargeInMinChars,
        keyTerms: s.sttLang === 'en' ? [] : KEY_TERMS,
        endpointLatency: 0,
        endpointSensitivity: -0.5,
      },
      fetchSttToken: (p) => sttToken(p, () => fetchSttTokenWith(apiKey, p)),
      usageUrl: corvaneUrls().usage,
      llmUrl: corvaneUrls().llm,
      apiKey,
      voice: this.voice(apiKey),
      history,
      held,
      runtime,
    };
  }

  // Resolves true when this start is the one running; false when it failed or a newer start
  // (or a stop) overtook it.
  async start(apiKey: string | null, ctx: StartContext, keep: { history?: EngineTurn[]; held?: boolean } = {}): Promise<boolean> {
    const gen = ++this.generation;
    this.shutEngine();
    patchSession({ state: 'thinking', running: false, status: null, notice: null, visible: true, global: ctx.global ?? true, inlineOwner: ctx.owner ?? null });
    const current = () => gen === this.generation;
    try {
      if (!ctx.boardLoaded || !ctx.projectId) throw new Error('Board still loading');
      if (!apiKey) throw new Error('No API key available');
      this.apiKey = apiKey;
      this.context = ctx;
      const projectId = ctx.projectId;
      const runtime = await loadVoiceRuntime();
      if (!current()) return false;
      this.thread.bind(projectId);
      let history = keep.history;
      if (!history) {
        history = await this.loadThread();
        if (!current()) return false;
      }
      const held = keep.held ?? useCorvaneSession.getState().held;
      const engine = this.factory(this.config(apiKey, { ...ctx, projectId }, history, held, runtime), (e) => this.onEvent(gen, e));
      this.engine = engine;
      await engine.start();
      if (!current()) {
        engine.destroy();
        return false;
      }
      const { micMuted, voiceMuted } = useCorvaneSession.getState();
      if (micMuted) engine.setMuted(true);
      if (voiceMuted) engine.setTtsMuted(true);
      patchSession({ running: true, held });
      return true;
    } catch (e) {
      if (!current()) return false;
      this.shutEngine();
      log.error(START_FAILED, e);
      patchSession({ state: 'idle', running: false, status: startFailure(e) });
      return false;
    }
  }

  // The thread's stored turns: shown, and the last of them handed to the engine.
  private async loadThread(): Promise<EngineTurn[]> {
    await this.thread.settled();
    const todoId = this.thread.todoId;
    if (!todoId) {
      patchSession({ messages: [], olderBefore: null });
      return [];
    }
    try {
      const todo = await rpc().todo.get.query({ todoId, messageLimit: THREAD_MESSAGES });
      const s = useVoiceSettings.getState();
      const { entries, history } = fromThread(todo.messages ?? [], s.contextTurns, s.contextMinChars);
      const more = (todo as { hasMoreMessages?: boolean }).hasMoreMessages;
      patchSession({ messages: entries, olderBefore: more && todo.messages[0] ? todo.messages[0].id : null });
      return history;
    } catch (e) {
      log.warn('Could not read the thread', e);
      return [];
    }
  }

  async loadOlder(): Promise<void> {
    const { olderBefore } = useCorvaneSession.getState();
    const todoId = this.thread.todoId;
    if (!olderBefore || !todoId) return;
    try {
      const page = await rpc().todo.getMessages.query({ todoId, before: olderBefore, limit: OLDER_PAGE });
      const s = useVoiceSettings.getState();
      const { entries } = fromThread(page.messages, s.contextTurns, s.contextMinChars);
      patchSession({ messages: [...entries, ...useCorvaneSession.getState().messages], olderBefore: page.hasMore && page.messages[0] ? page.messages[0].id : null });
    } catch (e) {
      patchSession({ status: `Couldn't load earlier conversation: ${errorText(e)}` });
    }
  }

  private onEvent(gen: number, e: EngineEvent): void {
    if (gen !== this.generation) return;
    traceEvent(e);
    const s = useCorvaneSession.getState();
    switch (e.type) {
      case 'state':
        patchSession({ state: e.state });
        return;
      case 'vad':
        patchSession({ vadActive: e.active });
        return;
      case 'level':
        patchSession({ level: e.level });
        return;
      case 'review':
        patchSession({
          heard: e.text === null ? null : { text: e.text, ms: e.ms ?? 0, since: Date.now() },
          // Words taken back leave the transcript: they were never said to the assistant.
          ...(e.cancelled ? { messages: s.messages.filter((m) => m.id !== `user-${this.userTurn}`) } : {}),
        });
        return;
      case 'echo':
        log.warn('Dropped the assistant\u2019s own voice heard back:', e.text);
        return;
      case 'diag':
        if (e.listening === false) patchSession({ notice: e.message });
        else log.info(e.message);
        return;
      case 'error':
        patchSession({ status: e.error });
        this.thread.engineEvent(e);
        return;
      case 'stt':
        patchSession({ messages: applyToTranscript(s.messages, e, this.userTurn) });
        if (e.turnComplete) {
          this.userTurn++;
          if (s.global && !e.replayed) void this.thread.user(e.text, e.typed ? 'typed' : 'voice');
        }
        return;
      default:
        // A turn that came to its end answered: an earlier failure no longer describes the session.
        patchSession({ messages: applyToTranscript(s.messages, e, this.userTurn), ...(e.type === 'assistant' && e.final ? { status: null } : {}) });
        this.thread.engineEvent(e);
    }
  }

  private shutEngine() {
    const engine = this.engine;
    this.engine = null;
    engine?.destroy();
  }

  sendText(text: string): void {
    this.engine?.sendText(text);
  }

  sendHeard(): void {
    this.engine?.sendHeard();
  }

  cancelHeard(): void {
    this.engine?.cancelHeard();
  }

  stop(): void {
    this.generation++;
    this.shutEngine();
    // A heard turn still waiting was never sent: it goes with the session.
    const { heard, messages } = useCorvaneSession.getState();
    const kept = heard ? messages.filter((m) => m.id !== `user-${this.userTurn}`) : messages;
    patchSession({ state: 'idle', running: false, vadActive: false, level: 0, heard: null, messages: kept });
  }

  resume(): Promise<boolean> {
    if (!this.context) return Promise.resolve(false);
    return this.start(this.apiKey, this.context);
  }

  // Starts again with the conversation so far and the held state.
  restart(): Promise<boolean> {
    if (!this.context) return Promise.resolve(false);
    const history = this.engine?.history();
    const held = useCorvaneSession.getState().held;
    return this.start(this.apiKey, this.context, { history, held });
  }

  // A new thread: the transcript cleared and the next user turn starting a new thread todo.
  reset(): Promise<boolean> {
    this.thread.newThread();
    this.userTurn = 0;
    patchSession({ messages: [], olderBefore: null, replayingId: null });
    if (!this.context) return Promise.resolve(false);
    return this.start(this.apiKey, this.context, { history: [] });
  }

  // Loads the runtime and warms the endpoints before the user presses start.
  prepare(apiKey: string | null): void {
    void loadVoiceRuntime().catch((e) => log.warn('The voice runtime did not load ahead', e));
    this.prewarm(apiKey);
  }

  prewarm(apiKey: string | null = this.apiKey): void {
    const s = useVoiceSettings.getState();
    const provider = effectiveSttProvider(s, localRecognitionKind(s.sttLang));
    if (apiKey) warmSttToken(provider, () => fetchSttTokenWith(apiKey, provider));
    this.warmRoutes();
  }

  warmRoutes(): void {
    const urls = corvaneUrls();
    pingEndpoints([urls.tts, urls.llm]);
  }

  // Ends the session; the assistant stays shown.
  end(): void {
    this.stop();
    patchSession({ held: false });
  }

  // Ends the session, forgets the project binding and hides the assistant.
  close(): void {
    this.end();
    this.thread.unbind();
    this.context = null;
    patchSession({ visible: false, global: false, inlineOwner: null, status: null, notice: null });
  }

  closeAll(): void {
    this.close();
    patchSession({ ...SESSION_DEFAULTS });
  }

  closeIfOwner(owner: string): void {
    if (useCorvaneSession.getState().inlineOwner === owner) this.close();
  }

  toggleMic(): void {
    const micMuted = !useCorvaneSession.getState().micMuted;
    patchSession({ micMuted });
    this.engine?.setMuted(micMuted);
  }

  toggleVoice(): void {
    const voiceMuted = !useCorvaneSession.getState().voiceMuted;
    patchSession({ voiceMuted });
    this.engine?.setTtsMuted(voiceMuted);
  }

  setHeld(held: boolean): void {
    patchSession({ held });
    this.engine?.setHeld(held);
  }
}

// The page's one session.
export const corvane = new CorvaneSessionController();

// Choosing a paid recognition provider warms its token for the next start.
useVoiceSettings.subscribe((next, prev) => {
  if (next.sttProvider !== prev.sttProvider && next.sttProvider !== 'webspeech') corvane.prewarm();
});
