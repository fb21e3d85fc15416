// The previews of a todo: live previews and show blocks with an address, each under its key; a
// later block with a key already seen replaces the earlier one and moves to the end.
import type { Block, Message } from '../../../lib/api/router';

export interface TodoPreview {
  key: string;
  block: Block;
  message: Message;
  title: string | null;
}

export const LIVE_PREVIEW_TYPE = 'live_preview';
export const SHOW_TYPE = 'show';

const str = (v: unknown) => (typeof v === 'string' && v ? v : null);

export function previewKey(b: Block): string | null {
  const url = str(b.url);
  if (url) return url;
  const local = str(b.localUrl);
  if (local) return `${str(b.edgeId) ?? ''}|${local}`;
  return null;
}

export function todoPreviews(messages: Message[]): TodoPreview[] {
  const byKey = new Map<string, TodoPreview>();
  for (const m of messages) {
    for (const b of m.blocks ?? []) {
      if (b.type !== LIVE_PREVIEW_TYPE && !(b.type === SHOW_TYPE && str(b.url))) continue;
      const key = previewKey(b);
      if (!key) continue;
      byKey.delete(key);
      byKey.set(key, { key, block: b, message: m, title: str(b.title) });
    }
  }
  return [...byKey.values()];
}
