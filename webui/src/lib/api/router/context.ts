import { input, t } from './procedure';

export interface CompactionSummaryRecord {
  timestamp: number;
  messageIds?: string[];
  summaryAttachment?: { id: string; [key: string]: unknown } | null;
  summary?: string | null;
  outputTokens?: number;
}

export const contextRouter = t.router({
  compact: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({ ok: true })),
  getSummaries: t.procedure.input(input<{ todoId: string }>()).query(() => [] as CompactionSummaryRecord[]),
  getContextInfo: t.procedure
    .input(input<{ todoId: string; model?: string }>())
    .query(() => ({}) as { usedTokens?: number; contextWindow?: number; model?: string }),
});
