// Surface references: the texts that name what a window, an overlay or a board card shows (a
// todo, one shown result of a todo, a device connection, a live stream, a web address), and the
// card ids made from them. Agents send these texts, so nothing else is taken for one.

export type SurfaceRef =
  | { kind: 'url'; ref: string; url: string }
  | { kind: 'todo'; ref: string; todoId: string }
  | { kind: 'connect'; ref: string; deviceId: string; key: string; reason: string | null }
  | { kind: 'stream'; ref: string; deviceId: string; toolKey: string }
  | { kind: 'show'; ref: string; todoId: string; key: string };

export const CONNECT_SIZE = { w: 448, h: 560 } as const;
export const STREAM_SIZE = { w: 1280, h: 876 } as const;

const UUID_TEXT = '[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}';
const HEX_UUID = new RegExp(`^${UUID_TEXT}$`);
const DEVICE = '[A-Za-z0-9_-]{1,64}';
const KEY = '[A-Za-z0-9_.-]{1,64}';
const CONNECT = new RegExp(`^connect:(${DEVICE})/(${KEY}(?::${KEY})?)(?:\\?reason=([^]*))?$`);
const STREAM = new RegExp(`^stream:(${DEVICE})/(${KEY})$`);
const SHOW = new RegExp(`^(${UUID_TEXT}):(${UUID_TEXT}|[A-Za-z0-9._-]{1,64})$`);

function decodeReason(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

// The reference a text makes, recognised in a fixed order on the trimmed text; null for none.
export function parseSurfaceRef(text: unknown): SurfaceRef | null {
  if (typeof text !== 'string') return null;
  const ref = text.trim();
  if (/^https?:\/\//i.test(ref)) return { kind: 'url', ref, url: ref };
  if (HEX_UUID.test(ref)) return { kind: 'todo', ref, todoId: ref };
  let m = CONNECT.exec(ref);
  if (m) {
    const reason = m[3] === undefined ? null : decodeReason(m[3]);
    if (m[3] === undefined || reason !== null) return { kind: 'connect', ref, deviceId: m[1]!, key: m[2]!, reason };
  }
  m = STREAM.exec(ref);
  if (m) return { kind: 'stream', ref, deviceId: m[1]!, toolKey: m[2]! };
  m = SHOW.exec(ref);
  if (m) return { kind: 'show', ref, todoId: m[1]!, key: m[2]! };
  return null;
}

// Connect and stream windows float on their own terms (fixed sizes, allowed on a phone).
export function isSpecialRef(text: string): boolean {
  const r = parseSurfaceRef(text);
  return r?.kind === 'connect' || r?.kind === 'stream';
}

export function specialSize(text: string): { w: number; h: number } | null {
  const r = parseSurfaceRef(text);
  if (r?.kind === 'connect') return { ...CONNECT_SIZE };
  if (r?.kind === 'stream') return { ...STREAM_SIZE };
  return null;
}

// The text's hash: h = h × 31 + each UTF-16 code, kept to 32 bits without sign.
export function refHash(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) >>> 0;
  return h;
}

export function cardLabel(text: string): string {
  const r = parseSurfaceRef(text);
  if (!r) return text;
  switch (r.kind) {
    case 'todo':
      return r.todoId.slice(0, 8);
    case 'show':
      return HEX_UUID.test(r.key) ? `show ${r.key.slice(0, 8)}` : r.key;
    case 'connect':
      return `connect ${r.key}`;
    case 'stream':
      return `sign in ${r.toolKey}`;
    case 'url':
      try {
        return new URL(r.url).host || r.url;
      } catch {
        return r.url;
      }
  }
}

export function cardIdFor(text: string): string {
  const label = cardLabel(text).replace(/[^A-Za-z0-9._-]/g, '-').slice(0, 40);
  return `${label}-${refHash(text).toString(36)}`;
}
