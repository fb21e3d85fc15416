// The debug trace: with "corvaneTrace" in local storage every engine event but partial assistant
// text is logged as "[corvane:{type}]" with a short summary and kept in a page-global list.
import { readStorage } from '../../lib/storage';
import type { EngineEvent } from './engine/types';

export const TRACE_KEY = 'corvaneTrace';
const MAX_KEPT = 500;

declare global {
  var __corvaneTrace: { at: number; type: string; summary: string }[] | undefined;
}

const cut = (text: string, n = 80) => (text.length > n ? `${text.slice(0, n - 1)}…` : text);

export function summarize(e: EngineEvent): string {
  switch (e.type) {
    case 'state':
      return e.state;
    case 'vad':
      return e.active ? 'speech' : 'silence';
    case 'level':
      return e.level.toFixed(2);
    case 'stt':
      return `${e.turnComplete ? 'complete' : 'partial'}: ${cut(e.text)}`;
    case 'assistant':
      return `turn ${e.turn}: ${cut(e.full)}`;
    case 'tool':
      return e.running ? `${e.name} ${cut(JSON.stringify(e.args))}` : `${e.name} ${e.result?.ok ? 'ok' : 'failed'}: ${cut(e.result?.text ?? '')}`;
    case 'echo':
      return cut(e.text);
    case 'review':
      return e.text === null ? (e.cancelled ? 'cancelled' : 'sent') : `${e.ms} ms: ${cut(e.text)}`;
    case 'diag':
      return cut(e.message);
    case 'error':
      return cut(e.error);
  }
}

export function traceEvent(e: EngineEvent): void {
  if (readStorage('local', TRACE_KEY) === null) return;
  if (e.type === 'assistant' && !e.final) return;
  const entry = { at: Date.now(), type: e.type, summary: summarize(e) };
  const list = (globalThis.__corvaneTrace ??= []);
  list.push(entry);
  if (list.length > MAX_KEPT) list.splice(0, list.length - MAX_KEPT);
  console.log(`[corvane:${e.type}]`, entry.summary);
}
