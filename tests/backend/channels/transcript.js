// What the agents' sessions said, put back together as the backend keeps it. An agent sends a
// frame again, whole, when its connection ended before the frame was known to be read, so a
// frame may arrive twice: output frames carry "offset" (the position of their first byte in the
// session's output), and only the bytes not held yet are kept; a status frame (run_started,
// step_done, exit) that arrives again, the same text, is kept once.

const ONCE = new Set(['run_started', 'step_done', 'exit']);

export function transcripts() {
  const sessions = new Map();
  const of = (sessionId) => {
    let t = sessions.get(sessionId);
    if (!t) {
      // pieces: [{blockId, data}] in order; gaps: [{from, to}] bytes that never arrived.
      t = { length: 0, pieces: [], gaps: [], repeatedBytes: 0, status: [], statusSeen: new Set(), statusRepeats: 0, withoutOffset: 0 };
      sessions.set(sessionId, t);
    }
    return t;
  };
  return {
    // Takes one frame an agent sent; returns what of it is new (output cut to its new bytes,
    // with its offset moved to match) or null when all of it was held already.
    take(msg) {
      if (!msg || typeof msg.sessionId !== 'string') return msg;
      const t = of(msg.sessionId);
      if (msg.type === 'output' && typeof msg.data === 'string') {
        const data = Buffer.from(msg.data, 'base64');
        if (!Number.isSafeInteger(msg.offset) || msg.offset < 0) {
          // A backend without offsets can only append.
          t.withoutOffset++;
          t.pieces.push({ blockId: msg.blockId, data });
          t.length += data.length;
          return msg;
        }
        if (msg.offset > t.length) {
          t.gaps.push({ from: t.length, to: msg.offset });
          t.length = msg.offset;
        }
        const skip = Math.min(t.length - msg.offset, data.length);
        t.repeatedBytes += skip;
        if (skip === data.length) return null;
        const fresh = data.subarray(skip);
        t.pieces.push({ blockId: msg.blockId, data: fresh });
        t.length += fresh.length;
        return skip === 0 ? msg : { ...msg, offset: msg.offset + skip, data: fresh.toString('base64') };
      }
      if (ONCE.has(msg.type)) {
        const text = JSON.stringify(msg);
        if (t.statusSeen.has(text)) {
          t.statusRepeats++;
          return null;
        }
        t.statusSeen.add(text);
      }
      t.status.push(msg);
      return msg;
    },
    // Every session's output (base64, and per block id), its status frames once each, and
    // what was repeated or missing.
    report(sessionId) {
      const out = [];
      for (const [id, t] of sessions) {
        if (sessionId && id !== sessionId) continue;
        const blocks = {};
        for (const p of t.pieces) {
          const k = p.blockId ?? '';
          (blocks[k] ??= []).push(p.data);
        }
        for (const k of Object.keys(blocks)) blocks[k] = Buffer.concat(blocks[k]).toString('base64');
        out.push({ sessionId: id, length: t.length, blocks, status: t.status, gaps: t.gaps, repeatedBytes: t.repeatedBytes, statusRepeats: t.statusRepeats, withoutOffset: t.withoutOffset });
      }
      return out;
    },
    clear: () => sessions.clear(),
  };
}
