// What a snippet added on its own (a chat message, a show block) is remembered per block, so
// that opening the todo again, which loads the snippet again, adds nothing a second time: the
// call answers as it did the first time. What the user asked for with a click always goes.
import { readStorage, writeStorage } from '../../lib/storage';

const KEY = 'quellmoth.snippet.sent';
export const SENT_MAX = 500;

type Record_ = { k: string; r: unknown };

function load(): Record_[] {
  try {
    const v = JSON.parse(readStorage('local', KEY) ?? '[]') as unknown;
    return Array.isArray(v) ? (v.filter((e) => e && typeof e === 'object' && typeof (e as Record_).k === 'string') as Record_[]) : [];
  } catch {
    return [];
  }
}

async function digest(parts: (string | Uint8Array<ArrayBuffer>)[]): Promise<string> {
  const enc = new TextEncoder();
  const chunks = parts.map((p) => (typeof p === 'string' ? enc.encode(`${p.length}:${p}`) : p));
  const all = new Uint8Array(chunks.reduce((n, c) => n + c.byteLength, 0));
  let at = 0;
  for (const c of chunks) {
    all.set(c, at);
    at += c.byteLength;
  }
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', all));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Runs `send` unless the same block already sent the same thing on its own; `acting` says the
// user is clicking in the snippet right now.
export async function sendOnce<T>(blockId: string | null, parts: (string | Uint8Array<ArrayBuffer>)[], acting: boolean, send: () => Promise<T>): Promise<T> {
  if (!blockId || acting) return send();
  const k = await digest([blockId, ...parts]);
  const seen = load().find((e) => e.k === k);
  if (seen) return seen.r as T;
  const result = await send();
  const list = load().filter((e) => e.k !== k);
  list.push({ k, r: result ?? null });
  writeStorage('local', KEY, JSON.stringify(list.slice(-SENT_MAX)));
  return result;
}
