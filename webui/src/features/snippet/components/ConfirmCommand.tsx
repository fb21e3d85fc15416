import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { commandLines, lineCountText } from '../commandText';

// Asks before a snippet runs a command on the user's machine. Closing counts as "Cancel". The
// command is shown whole, each line numbered and the count given, so blank lines cannot push
// what really runs out of sight; the box scrolls (by keyboard too) when it is long. The snippet
// chooses when the question appears (and may know where), so it is a deliberate one.
export function ConfirmCommand({ cmd, from, onDecide }: { cmd: string; from: string; onDecide: (run: boolean) => void }) {
  const lines = commandLines(cmd);
  const count = lineCountText(lines.length);
  return (
    <ConfirmDialog
      title="Run shell command?"
      role="dialog"
      confirmLabel="Run"
      tone="primary"
      deliberate
      className="snippet-confirm"
      onCancel={() => onDecide(false)}
      onConfirm={() => onDecide(true)}
    >
      <p className="snippet-confirm-text">This snippet wants to run a command on your machine:</p>
      <p className="snippet-confirm-from">From “{from}”</p>
      <div className="snippet-confirm-count">{count}</div>
      <ol className="snippet-confirm-cmd" role="region" aria-label={`Command, ${count}`} tabIndex={0}>
        {lines.map((line, i) => (
          <li key={i}>
            <code>{line}</code>
          </li>
        ))}
      </ol>
    </ConfirmDialog>
  );
}
