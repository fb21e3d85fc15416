// What the page shows of the assistant's session: the engine's state, the transcript and the
// switches. Only the session operations write it.
import { create } from 'zustand';

export interface TranscriptEntry {
  id: string;
  role: 'user' | 'assistant' | 'tool';
  text: string;
  final: boolean;
  running?: boolean;
  ok?: boolean;
}

export interface CorvaneSession {
  state: string;
  vadActive: boolean;
  running: boolean;
  messages: TranscriptEntry[];
  global: boolean;
  micMuted: boolean;
  voiceMuted: boolean;
  held: boolean;
  visible: boolean;
  inlineOwner: string | null;
  orphaned: boolean;
  replayingId: string | null;
  olderBefore: string | null;
  // The last failure, shown under the assistant until a later turn or start succeeds.
  status: string | null;
  // Why the assistant does not listen (typed turns still work); it stays while the session runs.
  notice: string | null;
  level: number;
  // A heard turn shown before it goes to the model, and how long it waits.
  // `since` tells a wait started again from the one before.
  heard: { text: string; ms: number; since: number } | null;
}

export const SESSION_DEFAULTS: CorvaneSession = {
  state: 'idle',
  vadActive: false,
  running: false,
  messages: [],
  global: false,
  micMuted: false,
  voiceMuted: false,
  held: false,
  visible: false,
  inlineOwner: null,
  orphaned: false,
  replayingId: null,
  olderBefore: null,
  status: null,
  notice: null,
  level: 0,
  heard: null,
};

export const useCorvaneSession = create<CorvaneSession>()(() => ({ ...SESSION_DEFAULTS }));

export const patchSession = (patch: Partial<CorvaneSession>) => useCorvaneSession.setState(patch);

// Calls `fn` after the panel opens or closes (a frame later, once it is drawn or gone), for what
// keeps its controls clear of it. Returns the unsubscribe.
export function onCorvanePanelShown(fn: () => void): () => void {
  return useCorvaneSession.subscribe((s, prev) => {
    if (s.visible !== prev.visible) fn();
  });
}
