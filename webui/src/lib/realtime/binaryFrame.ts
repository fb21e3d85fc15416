// A file body sent ahead of its JSON message: the 36-character id it is referred to by, then the
// raw bytes.
const ID_LENGTH = 36;

export function packBinaryFrame(id: string, bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  if (id.length !== ID_LENGTH) throw new Error(`packBinaryFrame: id must be 36 chars, got ${id.length}`);
  const out = new Uint8Array(ID_LENGTH + bytes.length);
  for (let i = 0; i < ID_LENGTH; i++) out[i] = id.charCodeAt(i) & 0x7f;
  out.set(bytes, ID_LENGTH);
  return out;
}
