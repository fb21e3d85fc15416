import { Dialog } from '../../../components/ui/dialog';

// Asks before a snippet runs a command on the user's machine. Closing counts as "Cancel".
export function ConfirmCommand({ cmd, onDecide }: { cmd: string; onDecide: (run: boolean) => void }) {
  return (
    <Dialog title="Run shell command?" onClose={() => onDecide(false)} className="snippet-confirm">
      <p className="snippet-confirm-text">This snippet wants to run a command on your machine:</p>
      <pre className="snippet-confirm-cmd">{cmd}</pre>
      <div className="dialog-buttons">
        <button type="button" onClick={() => onDecide(false)}>
          Cancel
        </button>
        <button type="button" className="primary" onClick={() => onDecide(true)}>
          Run
        </button>
      </div>
    </Dialog>
  );
}
