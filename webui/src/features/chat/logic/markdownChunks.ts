// A long agent text cut into pieces that are parsed and drawn one at a time, so no single task
// parses a megabyte. Cuts fall on blank lines outside code fences; a fence longer than a piece is
// closed at the cut and opened again (same fence, same info string) in the next piece, so every
// piece is markdown of its own. A cut depends only on the text before it: while a turn streams,
// the pieces already made stay the same strings and are not parsed again.

export const CHUNK_CHARS = 8_000;
// A single line longer than this (minified output, a base64 blob) is cut inside the line.
const HARD_CHARS = 4 * CHUNK_CHARS;

const FENCE = /^ {0,3}(`{3,}|~{3,})(.*)$/;

export function markdownChunks(text: string, size = CHUNK_CHARS): string[] {
  if (text.length <= size) return [text];
  const lines = text.split('\n');
  const chunks: string[] = [];
  let current: string[] = [];
  let length = 0;
  // The open fence: its marker and the whole opening line.
  let fence: { marker: string; open: string } | null = null;

  const cut = () => {
    if (current.length === 0) return;
    if (fence) current.push(fence.marker);
    chunks.push(current.join('\n'));
    current = fence ? [fence.open] : [];
    length = fence ? fence.open.length : 0;
  };

  for (let i = 0; i < lines.length; i++) {
    let line = lines[i]!;
    while (line.length > HARD_CHARS) {
      current.push(line.slice(0, HARD_CHARS));
      length += HARD_CHARS;
      line = line.slice(HARD_CHARS);
      cut();
    }
    const m = FENCE.exec(line);
    if (m) {
      const marker = m[1]!;
      if (!fence) fence = { marker, open: line };
      else if (marker[0] === fence.marker[0] && marker.length >= fence.marker.length && !m[2]!.trim()) fence = null;
    }
    current.push(line);
    length += line.length + 1;
    if (length < size) continue;
    // Outside a fence only at a blank line; inside one anywhere (it is reopened).
    if (fence || line.trim() === '') cut();
  }
  if (current.length > 0) chunks.push(current.join('\n'));
  return chunks;
}
