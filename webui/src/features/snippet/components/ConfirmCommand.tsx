import { ConfirmDialog } from '../../../components/ui/confirm-dialog';

// Asks before a snippet runs a command on the user's machine. Closing counts as "Cancel".
export function ConfirmCommand({ cmd, onDecide }: { cmd: string; onDecide: (run: boolean) => void }) {
  return (
    <ConfirmDialog
      title="Run shell command?"
      role="dialog"
      confirmLabel="Run"
      tone="primary"
      className="snippet-confirm"
      onCancel={() => onDecide(false)}
      onConfirm={() => onDecide(true)}
    >
      <p className="snippet-confirm-text">This snippet wants to run a command on your machine:</p>
      <pre className="snippet-confirm-cmd">{cmd}</pre>
    </ConfirmDialog>
  );
}
