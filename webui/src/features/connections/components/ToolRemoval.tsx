// A tool's removal controls on one machine: "Uninstall" takes it off the machine (after a
// question: it cannot be undone from here), "Forget" drops what the page knows of it without
// touching the machine, for a tool the machine no longer reports truthfully.
import { useState } from 'react';
import { runToolOp, type ToolEntry } from '../../../entities/tools';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { InlineError } from '../../../components/InlineError';
import { errorText } from '../../../lib/errors';
import type { PanelMachine } from '../../../entities/connections';

type Removal = 'uninstall' | 'forget';
const BUSY: Record<Removal, string> = { uninstall: 'Uninstalling…', forget: 'Forgetting…' };

export function ToolRemoval({ machine, toolKey, entry, installed, known, disabled, onDone }: {
  machine: PanelMachine;
  toolKey: string;
  entry: ToolEntry;
  installed: boolean;
  // The machine's recorded state has this tool installed.
  known: boolean;
  disabled: boolean;
  onDone(): void;
}) {
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState<Removal | null>(null);
  const [error, setError] = useState<string | null>(null);

  const run = async (kind: Removal) => {
    setBusy(kind);
    setError(null);
    try {
      const result = await runToolOp(machine, toolKey, kind, { quiet: kind === 'forget' });
      if (result === false) throw new Error(`Another operation on ${entry.label} is still running.`);
      if (result.status === 'error') throw new Error(result.error ?? `${entry.label} could not be ${kind === 'uninstall' ? 'uninstalled' : 'forgotten'}.`);
      onDone();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(null);
      setAsking(false);
    }
  };

  if (!installed && !known) return null;
  return (
    <>
      {installed ? (
        <button type="button" disabled={disabled || busy !== null || !machine.online} onClick={() => setAsking(true)}>
          {busy === 'uninstall' ? BUSY.uninstall : 'Uninstall'}
        </button>
      ) : null}
      {known ? (
        <button type="button" className="link-button" disabled={disabled || busy !== null} onClick={() => void run('forget')}>
          {busy === 'forget' ? BUSY.forget : 'Forget'}
        </button>
      ) : null}
      {asking ? (
        <ConfirmDialog
          title={`Uninstall ${entry.label}?`}
          confirmLabel={busy === 'uninstall' ? BUSY.uninstall : 'Uninstall'}
          busy={busy === 'uninstall'}
          onConfirm={() => void run('uninstall')}
          onCancel={() => setAsking(false)}
        >
          <p>
            {entry.label} is removed from {machine.name}. Its sign-ins stay where the tool keeps them; install it again to use
            them.
          </p>
        </ConfirmDialog>
      ) : null}
      <InlineError message={error} />
    </>
  );
}
