// The voice-activity path: the chosen microphone through the bundled detector (Silero on the
// ONNX runtime, in an AudioWorklet), reported as speech on and off, the input level, and each
// finished stretch of speech (16 kHz samples) for a recogniser that takes audio.
import { MIC_TEXTS, accessFromError } from './microphones';

export interface ActivityRuntime {
  vad: unknown;
  vadBase: string;
  ortBase: string;
}

export interface ActivityEvents {
  active(on: boolean): void;
  level(level: number): void;
  segment(audio: Float32Array): void;
  // Every frame the detector saw (16 kHz), for a recogniser that streams the microphone.
  audio?(frame: Float32Array): void;
}

export interface VoiceActivity {
  pause(): Promise<void>;
  resume(): Promise<void>;
  destroy(): void;
}

interface MicVadLike {
  start(): Promise<void> | void;
  pause(): Promise<void> | void;
  destroy(): void;
}

interface VadGlobal {
  MicVAD: { new: (options: Record<string, unknown>) => Promise<MicVadLike> };
}

// The speaker has stopped after this much quiet: shorter than the detector's default, which is
// made for dictation rather than conversation.
const REDEMPTION_MS = 600;
const MIN_SPEECH_MS = 250;

// The root mean square of a frame, scaled so that ordinary speech reaches about 1.
export function frameLevel(frame: Float32Array): number {
  let sum = 0;
  for (let i = 0; i < frame.length; i++) sum += frame[i]! * frame[i]!;
  const rms = Math.sqrt(sum / Math.max(1, frame.length));
  return Math.min(1, rms * 5);
}

export class MicrophoneError extends Error {}

// The microphone's stream with the processing a conversation wants (the echo canceller keeps the
// assistant's own voice out where the platform has one).
function openStream(deviceId: string): Promise<MediaStream> {
  const audio: MediaTrackConstraints = { channelCount: 1, echoCancellation: true, noiseSuppression: true, autoGainControl: true };
  if (deviceId) audio.deviceId = { exact: deviceId };
  return navigator.mediaDevices.getUserMedia({ audio }).catch((e: unknown) => {
    const access = accessFromError(e);
    throw new MicrophoneError(access === 'none' ? MIC_TEXTS.none : MIC_TEXTS.denied);
  });
}

export async function startVoiceActivity(runtime: ActivityRuntime, deviceId: string, on: ActivityEvents): Promise<VoiceActivity> {
  const vad = runtime.vad as VadGlobal | undefined;
  if (!vad?.MicVAD) throw new Error('The voice-activity detector is not loaded');
  if (!globalThis.navigator?.mediaDevices) throw new MicrophoneError(MIC_TEXTS.none);
  let speaking = false;
  const set = (next: boolean) => {
    if (next === speaking) return;
    speaking = next;
    on.active(next);
  };
  const mic = await vad.MicVAD.new({
    model: 'legacy',
    baseAssetPath: runtime.vadBase,
    onnxWASMBasePath: runtime.ortBase,
    redemptionMs: REDEMPTION_MS,
    minSpeechMs: MIN_SPEECH_MS,
    getStream: () => openStream(deviceId),
    resumeStream: () => openStream(deviceId),
    onSpeechStart: () => set(true),
    onVADMisfire: () => set(false),
    onSpeechEnd: (audio: Float32Array) => {
      set(false);
      on.segment(audio);
    },
    onFrameProcessed: (_probs: unknown, frame: Float32Array) => {
      on.level(frameLevel(frame));
      on.audio?.(frame);
    },
    startOnLoad: false,
  });
  await mic.start();
  return {
    pause: async () => {
      await mic.pause();
      set(false);
      on.level(0);
    },
    resume: async () => {
      await mic.start();
    },
    destroy: () => {
      mic.destroy();
      set(false);
    },
  };
}
