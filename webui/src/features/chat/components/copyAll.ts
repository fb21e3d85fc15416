// "Copy all content" of a user message: its attachments' texts, then the message itself.
import type { Message } from '../../../lib/api/router';

interface AttachmentLike {
  originalName?: string;
  mimeType?: string;
  data?: unknown;
}

const BINARY = /^(image|audio|video)\/|^application\/(octet-stream|pdf|zip)/;

function decode(data: unknown): string | null {
  try {
    const bytes = data instanceof Uint8Array ? data : Array.isArray(data) ? Uint8Array.from(data as number[]) : null;
    if (typeof data === 'string') return data;
    if (!bytes) return null;
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

export function copyAllText(m: Message): string {
  let out = '';
  const atts = (Array.isArray(m.attachments) ? m.attachments : []) as AttachmentLike[];
  const withData = atts.filter((a) => a.data != null);
  if (withData.length > 0) {
    out += '--- Attachments ---\n';
    for (const a of withData) {
      out += `${a.originalName ?? ''}\n`;
      if (a.mimeType && BINARY.test(a.mimeType)) out += `[Binary attachment: ${a.mimeType}]`;
      else {
        const t = decode(a.data);
        out += t === null ? 'Content: [Content not available]' : `Content:\n${t}`;
      }
      out += '\n\n';
    }
  }
  const text = typeof m.content === 'string' ? m.content.trim() : '';
  if (text) out += `--- User message ---\n${text}`;
  return out;
}
