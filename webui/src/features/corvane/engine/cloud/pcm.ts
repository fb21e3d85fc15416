// The detector's frames (floats in −1…1) as the 16-bit little-endian PCM the providers take.
export function pcm16(frame: Float32Array): ArrayBuffer {
  const out = new DataView(new ArrayBuffer(frame.length * 2));
  for (let i = 0; i < frame.length; i++) {
    const v = Math.max(-1, Math.min(1, frame[i] || 0));
    out.setInt16(i * 2, v < 0 ? Math.round(v * 0x8000) : Math.round(v * 0x7fff), true);
  }
  return out.buffer;
}
