// "Messages before this point were compacted", with the summary shown on a click.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { attachmentText } from './attachmentText';
import { dividerText, type CompactionSummary } from '../logic/dividers';

function SummaryText({ summary }: { summary: CompactionSummary }) {
  const id = summary.summaryAttachment?.id ?? '';
  // Its own entry under the attachment's key: the show blocks keep the whole attachment at
  // ['attachment', id], and one entry must not hold two shapes.
  const q = useQuery({ queryKey: ['attachment', id, 'text'], queryFn: () => attachmentText(id), enabled: !summary.summary && !!id, staleTime: Infinity });
  if (summary.summary) return <p className="chat-summary">{summary.summary}</p>;
  if (q.isPending) return <p className="chat-summary">Loading summary...</p>;
  if (q.isError) return <p className="chat-summary chat-summary-failed">Failed to load summary</p>;
  return <p className="chat-summary">{q.data}</p>;
}

export function CompactionDivider({ summary, now }: { summary: CompactionSummary; now: number }) {
  const [open, setOpen] = useState(false);
  const has = !!summary.summary || !!summary.summaryAttachment;
  return (
    <div className="chat-divider" role="separator" aria-label="Compaction">
      <button
        type="button"
        className="chat-divider-label"
        disabled={!has}
        aria-expanded={has ? open : undefined}
        onClick={() => {
          // A click that ends a text selection is not a click on the divider.
          if (window.getSelection()?.toString()) return;
          setOpen((o) => !o);
        }}
      >
        {dividerText(summary, now)}
      </button>
      {open && has ? <SummaryText summary={summary} /> : null}
    </div>
  );
}
