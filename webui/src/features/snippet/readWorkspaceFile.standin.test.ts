// The chunked file reader against the stand-in's scripted machine, over the real socket.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { WebSocket as NodeWebSocket } from '../../../../tests/backend/node_modules/ws/wrapper.mjs';
import type { StandIn } from '../../testing/standin';
import { startStandInProcess } from '../../testing/standinProcess';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { setApiBase } from '../../lib/api/settings';
import { readFileBase64, resetRealtime } from '../../lib/realtime';
import { CHUNK_BYTES, readWorkspaceFile, type ChunkAnswer } from './readWorkspaceFile';

let standIn: StandIn;
let native: FakeNative;
let edgeId: string;

beforeAll(async () => {
  vi.stubGlobal('WebSocket', NodeWebSocket);
  standIn = await startStandInProcess();
  setApiBase(standIn.base);
  native = installFakeNative();
  localStorage.setItem('quelmo_auth_token', await standIn.signIn('newcomer@quellmoth.test'));
  const { edges } = await standIn.control<{ edges: { id: string; name: string }[] }>('model.dump');
  edgeId = edges.find((e) => e.name === 'nova-laptop')!.id;
});

afterAll(async () => {
  resetRealtime();
  native?.uninstall();
  vi.unstubAllGlobals();
  localStorage.clear();
  await standIn?.close();
});

const source = (path: string) => ({
  readChunk: async (offset: number, length: number) =>
    (await readFileBase64(edgeId, { path, rootPath: '/home/nova/projects/launch', fallbackRootPaths: [], todoId: 't', blockId: 'b', offset, length })) as unknown as ChunkAnswer,
});

// The index of the first byte that is not the scripted machine's pattern, or -1 (a deep compare
// of megabytes takes the test runner far too long).
const firstWrongByte = (got: Uint8Array) => {
  for (let i = 0; i < got.length; i++) if (got[i] !== i % 251) return i;
  return -1;
};

describe('reading a workspace file in chunks', () => {
  it('reads a file of exactly one chunk in one call and one byte more in two, byte for byte', async () => {
    await standIn.control('edge.files', { files: { 'one.bin': { size: CHUNK_BYTES }, 'two.bin': { size: CHUNK_BYTES + 1 } } });
    const progress: number[] = [];
    const one = await readWorkspaceFile(source('one.bin'), (f) => progress.push(f));
    expect(one.byteLength).toBe(CHUNK_BYTES);
    expect(firstWrongByte(one)).toBe(-1);
    expect(progress).toEqual([1]);
    let reads = (await standIn.control<{ reads: { path: string; offset: number }[] }>('edge.reads')).reads;
    expect(reads.filter((r) => r.path === 'one.bin').map((r) => r.offset)).toEqual([0]);

    const two = await readWorkspaceFile(source('two.bin'));
    expect(two.byteLength).toBe(CHUNK_BYTES + 1);
    expect(firstWrongByte(two)).toBe(-1);
    reads = (await standIn.control<{ reads: { path: string; offset: number }[] }>('edge.reads')).reads;
    expect(reads.filter((r) => r.path === 'two.bin').map((r) => r.offset)).toEqual([0, CHUNK_BYTES]);
  }, 60_000);

  it('keeps at most four reads in flight for a large file', async () => {
    const size = CHUNK_BYTES * 9 + 17;
    await standIn.control('edge.files', { files: { 'big.bin': { size } } });
    await standIn.control('edge.readDelay', { ms: 40 });
    const got = await readWorkspaceFile(source('big.bin'));
    await standIn.control('edge.readDelay', { ms: 0 });
    expect(got.byteLength).toBe(size);
    expect(firstWrongByte(got)).toBe(-1);
    const { reads, maxInFlight } = await standIn.control<{ reads: unknown[]; maxInFlight: number }>('edge.reads');
    expect(reads).toHaveLength(10);
    // The first chunk alone, then up to four at a time.
    expect(maxInFlight).toBe(4);
  }, 60_000);

  it('fails when the file grows between chunks, and names a missing file', async () => {
    await standIn.control('edge.files', { files: { 'log.txt': { size: CHUNK_BYTES * 3 } } });
    await standIn.control('edge.grow', { path: 'log.txt', by: 10, afterReads: 1 });
    await expect(readWorkspaceFile(source('log.txt'))).rejects.toThrow('file changed during read');
    await expect(readWorkspaceFile(source('missing.png'))).rejects.toThrow('No such file: missing.png');
  }, 60_000);
});

describe('answers that cannot be a file', () => {
  const answering = (...answers: (ChunkAnswer | null | Error)[]) => ({
    readChunk: async () => {
      const a = answers.shift();
      if (a instanceof Error) throw a;
      return a ?? null;
    },
  });
  it.each([
    ['no machine', answering(null), 'no connected machine can serve file reads'],
    ['a failed request', answering(new Error('socket closed')), 'file read request failed (socket closed)'],
    ['no content', answering({ totalSize: 3 }), 'machine returned no file content'],
    ['a file over the limit', answering({ dataB64: '', totalSize: 250_400_000 }), 'file too large (250MB, max 200MB)'],
    ['a short first chunk', answering({ dataB64: btoa('ab'), totalSize: 3 }), 'file changed during read'],
  ])('%s', async (_what, src, message) => {
    await expect(readWorkspaceFile(src)).rejects.toThrow(message);
  });

  it('takes a first chunk without a size as the whole file', async () => {
    expect(Array.from(await readWorkspaceFile(answering({ dataB64: btoa('hi') })))).toEqual([104, 105]);
  });
});
