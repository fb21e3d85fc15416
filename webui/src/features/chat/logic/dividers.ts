// Where each compaction summary's divider stands among the shown messages, and what it says.
import type { Message } from '../../../lib/api/router';

export interface CompactionSummary {
  timestamp: number;
  messageIds?: string[];
  summaryAttachment?: { id: string; [key: string]: unknown } | null;
  summary?: string | null;
  outputTokens?: number;
}

export interface DividerPlacement {
  before: Map<string, CompactionSummary[]>;
  after: Map<string, CompactionSummary[]>;
  top: CompactionSummary[];
}

const push = (map: Map<string, CompactionSummary[]>, id: string, s: CompactionSummary) => {
  const list = map.get(id);
  if (list) list.push(s);
  else map.set(id, [s]);
};

const createdAt = (m: Message) => (typeof m.createdAt === 'number' ? m.createdAt : Date.parse(String(m.createdAt ?? '')) || 0);

export function placeDividers(shown: Message[], summaries: CompactionSummary[]): DividerPlacement {
  const out: DividerPlacement = { before: new Map(), after: new Map(), top: [] };
  const index = new Map(shown.map((m, i) => [m.id, i]));
  for (const s of summaries) {
    if (shown.length === 0) {
      out.top.push(s);
      continue;
    }
    const at = (s.messageIds ?? []).map((id) => index.get(id)).filter((i): i is number => i !== undefined);
    if (at.length > 0) {
      const last = Math.max(...at);
      if (last + 1 < shown.length) push(out.before, shown[last + 1]!.id, s);
      else push(out.after, shown[last]!.id, s);
      continue;
    }
    const later = shown.find((m) => createdAt(m) > s.timestamp);
    if (later) push(out.before, later.id, s);
    else push(out.after, shown[shown.length - 1]!.id, s);
  }
  return out;
}

export function ageText(ms: number): string {
  const min = Math.floor(ms / 60_000);
  if (min < 1) return 'just now';
  if (min < 60) return `${min}m ago`;
  const h = Math.floor(min / 60);
  if (h < 24) return `${h}h ago`;
  return `${Math.floor(h / 24)}d ago`;
}

export function dividerText(s: CompactionSummary, now: number): string {
  let t = 'Messages before this point were compacted';
  const n = s.messageIds?.length ?? 0;
  if (n > 0) t += ` · ${n} msgs summarized`;
  if ((s.outputTokens ?? 0) > 0) t += ` · ~${Math.round(s.outputTokens! / 1000)}k tokens`;
  return `${t} · ${ageText(now - s.timestamp)}`;
}
