// The transcript the assistant shows, kept in step with the engine's events: one entry per heard
// or typed user turn, per assistant turn and per tool call.
import type { Message } from '../../lib/api/router';
import type { EngineEvent, EngineTurn } from './engine/types';
import type { TranscriptEntry } from './stores/session';

const upsert = (list: TranscriptEntry[], entry: TranscriptEntry) => {
  const i = list.findIndex((m) => m.id === entry.id);
  if (i < 0) return [...list, entry];
  const next = [...list];
  next[i] = { ...next[i], ...entry };
  return next;
};

export function applyToTranscript(list: TranscriptEntry[], e: EngineEvent, userTurn: number): TranscriptEntry[] {
  if (e.type === 'stt') return upsert(list, { id: `user-${userTurn}`, role: 'user', text: e.text, final: e.turnComplete });
  if (e.type === 'assistant') {
    if (!e.full) return list;
    const id = `assistant-${e.turn}`;
    const at = list.findIndex((m) => m.id === id);
    // Text after the turn's tool calls shows below them.
    if (at >= 0 && at < list.length - 1 && list[at]!.text !== e.full) {
      return e.text ? upsert(list, { id: `${id}-after`, role: 'assistant', text: e.text, final: e.final }) : list;
    }
    return upsert(list, { id, role: 'assistant', text: e.full, final: e.final });
  }
  if (e.type === 'tool') {
    const text = e.running ? e.name : (e.result?.displayText ?? e.result?.text ?? e.name);
    return upsert(list, { id: `tool-${e.id}`, role: 'tool', text: `${e.name}: ${text}`.replace(`${e.name}: ${e.name}`, e.name), final: !e.running, running: e.running, ok: e.result?.ok });
  }
  return list;
}

const messageText = (m: Message) =>
  (m.blocks?.length ? m.blocks.filter((b) => b.type !== 'tool').map((b) => String(b.content ?? '')) : [String(m.content ?? '')]).join('').trim();

// Stored thread messages as transcript entries, and the last of them as the engine's context:
// at least `turns` turns, and more until they hold `minChars` characters.
export function fromThread(messages: Message[], turns: number, minChars: number): { entries: TranscriptEntry[]; history: EngineTurn[] } {
  const entries: TranscriptEntry[] = messages
    .map((m) => ({ id: `stored-${m.id}`, role: m.role === 'user' ? ('user' as const) : ('assistant' as const), text: messageText(m), final: true }))
    .filter((m) => m.text);
  const history: EngineTurn[] = [];
  let chars = 0;
  for (let i = entries.length - 1; i >= 0; i--) {
    if (history.length >= turns * 2 && chars >= minChars) break;
    const entry = entries[i]!;
    history.unshift({ role: entry.role === 'user' ? 'user' : 'assistant', content: entry.text });
    chars += entry.text.length;
  }
  return { entries, history };
}
