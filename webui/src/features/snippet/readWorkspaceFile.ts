// Reading a workspace file from the user's machine in chunks: the device's file read answers at
// most one chunk a call, so larger files take several calls, four at a time, and every answer
// must agree on the file's size or the read fails rather than splice two versions together.
export const CHUNK_BYTES = 3_015_000;
import { errorText } from '../../lib/errors';
export const MAX_FILE_BYTES = 200_000_000;
export const PARALLEL_READS = 4;

export interface ChunkAnswer {
  dataB64?: unknown;
  totalSize?: unknown;
  eof?: unknown;
  error?: unknown;
}

export interface FileSource {
  // null: no machine could take the read.
  readChunk(offset: number, length: number): Promise<ChunkAnswer | null>;
}

export const CHANGED = 'file changed during read';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALUES = new Int16Array(128).fill(-1);
for (let i = 0; i < ALPHABET.length; i++) VALUES[ALPHABET.charCodeAt(i)] = i;

// Chunks are megabytes of base64; a table walk is fast everywhere, where atob and a copy loop
// are not.
function decode(b64: string): Uint8Array<ArrayBuffer> {
  let end = b64.length;
  while (end > 0 && b64.charCodeAt(end - 1) === 61) end--;
  const out = new Uint8Array(Math.floor((end * 3) / 4));
  let acc = 0;
  let bits = 0;
  let at = 0;
  for (let i = 0; i < end; i++) {
    const c = b64.charCodeAt(i);
    const v = c < 128 ? VALUES[c]! : -1;
    if (v < 0) throw new Error('machine returned no file content');
    acc = ((acc << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[at++] = (acc >> bits) & 0xff;
    }
  }
  return at === out.length ? out : out.slice(0, at);
}

async function chunk(source: FileSource, offset: number, length: number): Promise<{ bytes: Uint8Array<ArrayBuffer>; total: number | null; eof: boolean }> {
  let answer: ChunkAnswer | null;
  try {
    answer = await source.readChunk(offset, length);
  } catch (e) {
    throw new Error(`file read request failed (${errorText(e)})`);
  }
  if (!answer) throw new Error('no connected machine can serve file reads');
  if (typeof answer.error === 'string' && answer.error) throw new Error(answer.error);
  if (typeof answer.dataB64 !== 'string') throw new Error('machine returned no file content');
  const total = typeof answer.totalSize === 'number' && Number.isFinite(answer.totalSize) ? answer.totalSize : null;
  return { bytes: decode(answer.dataB64), total, eof: answer.eof === true };
}

export async function readWorkspaceFile(source: FileSource, onProgress?: (fraction: number) => void): Promise<Uint8Array<ArrayBuffer>> {
  const first = await chunk(source, 0, CHUNK_BYTES);
  if (first.total === null) {
    onProgress?.(1);
    return first.bytes;
  }
  const total = first.total;
  if (total > MAX_FILE_BYTES) throw new Error(`file too large (${Math.round(total / 1_000_000)}MB, max 200MB)`);
  if (first.bytes.byteLength !== Math.min(CHUNK_BYTES, total)) throw new Error(CHANGED);
  let read = first.bytes.byteLength;
  onProgress?.(total ? read / total : 1);
  if (first.eof || read === total) return first.bytes;

  const count = Math.ceil(total / CHUNK_BYTES);
  const parts: Uint8Array<ArrayBuffer>[] = [first.bytes];
  let next = 1;
  let failed: Error | null = null;
  const worker = async () => {
    while (!failed && next < count) {
      const index = next++;
      const offset = index * CHUNK_BYTES;
      const got = await chunk(source, offset, CHUNK_BYTES).catch((e: Error) => {
        failed ??= e;
        return null;
      });
      if (!got || failed) return;
      const last = index === count - 1;
      const size = got.bytes.byteLength;
      if (got.total !== total || (!last && size !== CHUNK_BYTES) || offset + size > total) {
        failed = new Error(CHANGED);
        return;
      }
      parts[index] = got.bytes;
      read += size;
      onProgress?.(read / total);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL_READS, count - 1) }, worker));
  if (failed) throw failed;
  if (read !== total) throw new Error(CHANGED);
  const out = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.byteLength;
  }
  return out;
}
