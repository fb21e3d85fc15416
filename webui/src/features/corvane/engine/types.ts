// The voice engine as the application sees it: what it is given, what it reports, and what it
// can be asked. How it recognises, detects the end of a turn, barges in and speaks is its own.
import type { SttProvider } from '../stores/settings';
import type { ActivityRuntime } from './voiceActivity';

export interface ToolResult {
  text: string;
  ok: boolean;
  displayText?: string;
}

export interface ToolSpec {
  name: string;
  description: string;
  parameters: Record<string, unknown>;
  run(args: Record<string, unknown>): Promise<ToolResult>;
}

export type EngineVoice =
  | { kind: 'server'; url: string; headers: Record<string, string> }
  | { kind: 'local'; voiceId: string; speed: number };

export interface SpeechSettings {
  language: string;
  provider: SttProvider;
  model: string;
  micDeviceId: string;
  eotThreshold: number;
  bargeInMinChars: number;
  keyTerms: string[];
  endpointLatency: number;
  endpointSensitivity: number;
}

// One turn of the conversation the engine keeps.
export interface EngineTurn {
  role: 'user' | 'assistant' | 'tool';
  content: string;
  toolCalls?: { id: string; name: string; args: Record<string, unknown> }[];
  toolCallId?: string;
}

export interface EngineConfig {
  persona: string;
  tools: ToolSpec[];
  model?: string;
  speech: SpeechSettings;
  fetchSttToken(provider: SttProvider): Promise<string>;
  // Where the paid provider's socket is, when not where the build says (tests).
  sttUrl?: string;
  usageUrl: string;
  llmUrl: string;
  apiKey: string;
  voice: EngineVoice;
  history: EngineTurn[];
  held: boolean;
  // The loaded voice-activity detector; without it turns end on the recogniser's word alone.
  runtime?: ActivityRuntime;
  // How long a heard turn is shown before it goes to the model (HEARD_REVIEW_MS when absent).
  reviewMs?: number;
}

export type EngineEvent =
  | { type: 'state'; state: string }
  | { type: 'vad'; active: boolean }
  | { type: 'level'; level: number }
  | { type: 'stt'; text: string; turnComplete: boolean; committed: boolean; replayed?: boolean; typed?: boolean }
  | { type: 'assistant'; turn: number; text: string; full: string; final: boolean }
  | { type: 'tool'; id: string; name: string; args: Record<string, unknown>; running: boolean; result?: ToolResult }
  | { type: 'echo'; text: string }
  // A heard turn waiting `ms` before it goes to the model; text null when it went or was dropped.
  | { type: 'review'; text: string | null; ms?: number; cancelled?: boolean }
  | { type: 'diag'; message: string; listening?: boolean }
  | { type: 'error'; error: string };

export interface VoiceEngine {
  start(): Promise<void>;
  stop(): void;
  destroy(): void;
  history(): EngineTurn[];
  setMuted(muted: boolean): void;
  setTtsMuted(muted: boolean): void;
  setHeld(held: boolean): void;
  setVoice(voice: EngineVoice): void;
  // Typed words take the same turn path as heard ones, without the wait.
  sendText(text: string): void;
  // The heard turn that waits: sent now, or dropped.
  sendHeard(): void;
  cancelHeard(): void;
}

export type EngineFactory = (config: EngineConfig, emit: (event: EngineEvent) => void) => VoiceEngine;
