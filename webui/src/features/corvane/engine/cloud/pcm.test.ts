import { describe, expect, it } from 'vitest';
import { pcm16 } from './pcm';

describe('the frames as 16-bit PCM', () => {
  it('scales, clamps and writes little-endian, with anything not a number as silence', () => {
    const out = new DataView(pcm16(Float32Array.from([0, 1, -1, 0.5, -0.5, 2, -3, NaN])));
    expect(out.byteLength).toBe(16);
    expect(Array.from({ length: 8 }, (_, i) => out.getInt16(i * 2, true))).toEqual([0, 32767, -32768, 16384, -16384, 32767, -32768, 0]);
    // Low byte first: 16384 is 0x4000.
    expect([out.getUint8(6), out.getUint8(7)]).toEqual([0x00, 0x40]);
  });
});
