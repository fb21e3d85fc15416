// The page's own engine: the conversation with the language model and its tool calls, the
// recognition that works here without a provider (see recognition.ts) or a paid provider's over
// its socket, and the server voice. Without a way to listen it still takes typed turns and says
// why it does not listen.
import { errorText } from '../../../lib/errors';
import { CLOUD_STT_NAMES, cloudSttUrl, connectCloudStt, type CloudProvider } from './cloud/connect';
import { pcm16 } from './cloud/pcm';
import type { CloudRecognizer } from './cloud/types';
import { closestVoice, synthesis } from './localVoice';
import { localRecognition, type Recognizer } from './recognition';
import { TurnTaker } from './turns';
import type { EngineEvent, EngineFactory, EngineTurn, EngineVoice, ToolResult } from './types';
import { MicrophoneError, startVoiceActivity, type VoiceActivity } from './voiceActivity';

// The detector hands its frames over at this rate, and the providers are told so.
const AUDIO_RATE = 16_000;

// Tool rounds of one turn before the engine answers with what it has.
const MAX_ROUNDS = 8;

// A heard turn is shown this long before it goes to the model, so the user sees what was
// understood and can take it back; more words meanwhile join it and start the wait again.
export const HEARD_REVIEW_MS = 2500;

interface ModelReply {
  text?: string;
  toolCalls?: { id: string; name: string; args?: Record<string, unknown> }[];
}

export const createChatEngine: EngineFactory = (config, emit) => {
  const turns: EngineTurn[] = [...config.history];
  let turnNo = 0;
  let stopped = false;
  let held = config.held;
  let micMuted = false;
  let ttsMuted = false;
  let voice: EngineVoice = config.voice;
  let recognizer: Recognizer | null = null;
  let audio: HTMLAudioElement | null = null;
  let activity: VoiceActivity | null = null;
  let cloud: CloudRecognizer | null = null;
  // Counts the paid provider's sessions, so that one a hold or a stop overtook is dropped.
  let cloudGen = 0;
  let queue: Promise<void> = Promise.resolve();
  let heard: { text: string; timer: ReturnType<typeof setTimeout> } | null = null;
  const reviewMs = config.reviewMs ?? HEARD_REVIEW_MS;
  const idleState = () => ((recognizer || cloud) && !held && !micMuted ? 'listening' : 'ready');
  const send = (e: EngineEvent) => {
    if (!stopped) emit(e);
  };
  const taker = new TurnTaker(
    { eotThreshold: config.speech.eotThreshold, bargeInMinChars: config.speech.bargeInMinChars },
    {
      interim: (text, settled) => {
        if (heard) wait(heard.text);
        send({ type: 'stt', text: heard ? `${heard.text} ${text}` : text, turnComplete: false, committed: settled });
      },
      endTurn: (text) => review(heard ? `${heard.text} ${text}` : text),
      bargeIn: () => {
        stopSpeaking();
        send({ type: 'diag', message: 'Barge-in: the assistant stopped speaking' });
        send({ type: 'state', state: idleState() });
      },
      echo: (text) => send({ type: 'echo', text }),
    },
  );

  async function callModel(): Promise<ModelReply> {
    const r = await fetch(config.llmUrl, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-api-key': config.apiKey },
      body: JSON.stringify({
        model: config.model,
        messages: [{ role: 'system', content: config.persona }, ...turns],
        tools: config.tools.map(({ name, description, parameters }) => ({ name, description, parameters })),
      }),
    });
    if (!r.ok) throw new Error(`The language model failed (${r.status})`);
    return (await r.json()) as ModelReply;
  }

  async function runTool(name: string, args: Record<string, unknown>): Promise<ToolResult> {
    const tool = config.tools.find((t) => t.name === name);
    if (!tool) return { text: `Unknown tool: ${name}`, ok: false };
    try {
      return await tool.run(args);
    } catch (e) {
      return { text: errorText(e), ok: false };
    }
  }

  async function respond() {
    const turn = ++turnNo;
    let full = '';
    let last = '';
    send({ type: 'state', state: 'thinking' });
    try {
      for (let round = 0; round < MAX_ROUNDS && !stopped; round++) {
        const reply = await callModel();
        const calls = (reply.toolCalls ?? []).map((c) => ({ id: c.id, name: c.name, args: c.args ?? {} }));
        if (reply.text) {
          last = reply.text;
          full = full ? `${full}\n\n${reply.text}` : reply.text;
          if (calls.length) send({ type: 'assistant', turn, text: reply.text, full, final: false });
        }
        turns.push({ role: 'assistant', content: reply.text ?? '', ...(calls.length ? { toolCalls: calls } : {}) });
        if (!calls.length) break;
        for (const c of calls) {
          send({ type: 'tool', id: c.id, name: c.name, args: c.args, running: true });
          const result = await runTool(c.name, c.args);
          send({ type: 'tool', id: c.id, name: c.name, args: c.args, running: false, result });
          turns.push({ role: 'tool', toolCallId: c.id, content: result.text });
        }
      }
      send({ type: 'assistant', turn, text: last, full, final: true });
      if (full) await speak(full);
    } catch (e) {
      send({ type: 'error', error: errorText(e) });
    }
    send({ type: 'state', state: idleState() });
  }

  // The local voice: the web view's own synthesiser, offline. Resolves when it has finished,
  // was cancelled, or could not speak.
  function speakLocally(text: string, v: Extract<EngineVoice, { kind: 'local' }>): Promise<void> {
    const synth = synthesis();
    const Utterance = (globalThis as { SpeechSynthesisUtterance?: typeof SpeechSynthesisUtterance }).SpeechSynthesisUtterance;
    if (!synth || !Utterance) {
      send({ type: 'diag', message: 'Voice unavailable: this browser has no speech synthesis' });
      return Promise.resolve();
    }
    const u = new Utterance(text);
    const chosen = closestVoice(synth.getVoices(), v.voiceId, config.speech.language);
    if (chosen) u.voice = chosen;
    u.lang = chosen?.lang ?? config.speech.language;
    u.rate = v.speed;
    return new Promise<void>((resolve) => {
      u.onstart = () => {
        taker.speaking(text);
        send({ type: 'state', state: 'speaking' });
      };
      u.onend = () => resolve();
      u.onerror = (e) => {
        if (e.error !== 'interrupted' && e.error !== 'canceled') send({ type: 'diag', message: `Voice unavailable: ${e.error}` });
        resolve();
      };
      synth.speak(u);
    });
  }

  async function speak(text: string) {
    if (ttsMuted || stopped) return;
    if (voice.kind === 'local') {
      try {
        await speakLocally(text, voice);
      } finally {
        taker.speaking(null);
      }
      return;
    }
    try {
      const r = await fetch(voice.url, { method: 'POST', headers: { 'content-type': 'application/json', ...voice.headers }, body: JSON.stringify({ text }) });
      if (!r.ok) throw new Error(`The voice failed (${r.status})`);
      const blob = await r.blob();
      if (typeof Audio === 'undefined' || typeof URL.createObjectURL !== 'function') return;
      audio?.pause();
      const playing = new Audio(URL.createObjectURL(blob));
      audio = playing;
      taker.speaking(text);
      send({ type: 'state', state: 'speaking' });
      await new Promise<void>((resolve) => {
        playing.onended = playing.onpause = playing.onerror = () => resolve();
        playing.play().catch(() => resolve());
      });
    } catch (e) {
      send({ type: 'diag', message: `Voice unavailable: ${errorText(e)}` });
    } finally {
      taker.speaking(null);
    }
  }

  function stopSpeaking() {
    audio?.pause();
    if (voice.kind === 'local') synthesis()?.cancel();
    taker.speaking(null);
  }

  // The microphone through the voice-activity detector, while the engine listens.
  async function startActivity() {
    if (!config.runtime || activity) return;
    try {
      const next = await startVoiceActivity(config.runtime, config.speech.micDeviceId, {
        // The turn-taker knows of speech before anyone told of it acts, and the turn a silence
        // ends comes after the silence.
        active: (on) => {
          if (on) taker.vad(true);
          send({ type: 'vad', active: on });
          if (!on) taker.vad(false);
        },
        level: (level) => send({ type: 'level', level }),
        segment: () => undefined,
        audio: (frame) => cloud?.send(pcm16(frame)),
      });
      if (stopped) next.destroy();
      else activity = next;
    } catch (e) {
      if (e instanceof MicrophoneError && !recognizer?.ownMicrophone) send({ type: 'diag', message: `${e.message}. Type to talk.`, listening: false });
      else send({ type: 'diag', message: `Voice activity unavailable: ${errorText(e)}` });
    }
  }

  function pauseActivity(paused: boolean) {
    if (!activity) return;
    void (paused ? activity.pause() : activity.resume()).catch((e: unknown) => send({ type: 'diag', message: `Voice activity: ${errorText(e)}` }));
  }

  const userTurn = (text: string) => {
    turns.push({ role: 'user', content: text });
    queue = queue.then(respond);
  };

  function wait(text: string) {
    if (heard) clearTimeout(heard.timer);
    heard = { text, timer: setTimeout(sendHeard, reviewMs) };
    send({ type: 'review', text, ms: reviewMs });
  }

  function review(text: string) {
    send({ type: 'stt', text, turnComplete: false, committed: true });
    wait(text);
  }

  function dropHeard(): string | null {
    const pending = heard;
    heard = null;
    if (pending) clearTimeout(pending.timer);
    return pending?.text ?? null;
  }

  function sendHeard() {
    const text = dropHeard();
    if (text === null || stopped) return;
    send({ type: 'review', text: null });
    send({ type: 'stt', text, turnComplete: true, committed: true });
    userTurn(text);
  }

  // A paid provider: its token from the backend, then its socket, fed with the detector's frames.
  async function listenCloud(provider: CloudProvider): Promise<void> {
    if (!activity) {
      // Without the detector there are no frames to send (a missing microphone has said so).
      if (!config.runtime) send({ type: 'diag', message: `Voice input needs the voice-activity runtime, which did not load. Type to talk.`, listening: false });
      return;
    }
    if (cloud || held || micMuted || stopped) return;
    const gen = ++cloudGen;
    const name = CLOUD_STT_NAMES[provider];
    let token: string;
    try {
      token = await config.fetchSttToken(provider);
    } catch (e) {
      if (gen === cloudGen && !stopped) send({ type: 'error', error: `The ${name} speech token could not be fetched: ${errorText(e)}` });
      return;
    }
    if (gen !== cloudGen || stopped) return;
    const { language, model, keyTerms, eotThreshold, endpointSensitivity } = config.speech;
    const rec = connectCloudStt(
      provider,
      { url: config.sttUrl ?? cloudSttUrl(provider), token, model, language, keyTerms, eotThreshold, endpointSensitivity, sampleRate: AUDIO_RATE },
      {
        turn: (text, settled, ended) => {
          if (cloud === rec && !held && !micMuted) taker.turn(text, settled, ended);
        },
        error: (error) => {
          if (cloud !== rec) return;
          cloud = null;
          send({ type: 'error', error });
          send({ type: 'state', state: idleState() });
        },
      },
    );
    cloud = rec;
    await rec.ready.catch(() => undefined);
  }

  function closeCloud() {
    cloudGen++;
    const rec = cloud;
    cloud = null;
    rec?.close();
  }

  // A held or muted microphone sends nothing, so the paid session ends and a new one starts on
  // release: a provider left without audio closes on its own, and bills the time it stays open.
  function syncCloud() {
    const { provider } = config.speech;
    if (provider === 'webspeech' || stopped) return;
    if (held || micMuted) closeCloud();
    else if (!cloud) void listenCloud(provider).then(() => send({ type: 'state', state: idleState() }));
  }

  function listen(): string | null {
    const { language } = config.speech;
    const Rec = localRecognition(language);
    if (!Rec) return 'This browser has no speech recognition. Type to talk.';
    const rec = new Rec();
    rec.lang = language;
    rec.continuous = true;
    rec.interimResults = true;
    rec.onresult = (e) => {
      if (held || micMuted) return;
      for (let i = e.resultIndex; i < e.results.length; i++) {
        const r = e.results[i];
        if (!r) continue;
        taker.heard(r[0].transcript, r.isFinal);
      }
    };
    rec.onerror = (e) => send({ type: 'diag', message: `Speech recognition: ${e.error}`, ...(e.fatal ? { listening: false } : {}) });
    rec.onend = () => {
      if (!stopped && recognizer === rec) rec.start();
    };
    rec.start();
    recognizer = rec;
    return null;
  }

  return {
    async start() {
      const { provider } = config.speech;
      const why = provider === 'webspeech' ? listen() : null;
      if (why) send({ type: 'diag', message: why, listening: false });
      else await startActivity();
      if (provider !== 'webspeech') await listenCloud(provider);
      send({ type: 'state', state: idleState() });
    },
    stop() {
      stopped = true;
      dropHeard();
      closeCloud();
      const rec = recognizer;
      recognizer = null;
      rec?.stop();
      stopSpeaking();
      activity?.destroy();
      activity = null;
    },
    destroy() {
      this.stop();
      turns.length = 0;
    },
    history: () => [...turns],
    setMuted(m) {
      micMuted = m;
      pauseActivity(micMuted || held);
      syncCloud();
      send({ type: 'state', state: idleState() });
    },
    setTtsMuted(m) {
      ttsMuted = m;
      if (m) stopSpeaking();
    },
    setHeld(h) {
      held = h;
      pauseActivity(micMuted || held);
      syncCloud();
      send({ type: 'state', state: idleState() });
    },
    setVoice(v) {
      voice = v;
    },
    sendText(text) {
      const t = text.trim();
      if (!t || stopped) return;
      send({ type: 'stt', text: t, turnComplete: true, committed: true, typed: true });
      userTurn(t);
    },
    sendHeard,
    cancelHeard() {
      if (dropHeard() !== null) send({ type: 'review', text: null, cancelled: true });
    },
  };
};
