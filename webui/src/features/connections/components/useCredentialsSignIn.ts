// Signing a tool in with values the user types (an API key, a server address): sent to the
// tool's login command on the machine; an error stays on the form.
import { useState } from 'react';
import { signInWithValues, type ToolEntry } from '../../../entities/tools';
import { errorText } from '../../../lib/errors';
import type { PanelMachine } from '../../../entities/connections';

export interface CredentialsSignIn {
  busy: boolean;
  error: string | null;
  submit(values: Record<string, string>): void;
}

export function useCredentialsSignIn(
  machine: PanelMachine,
  toolKey: string,
  entry: ToolEntry,
  opts: { projectId: string | undefined; rescan(): Promise<unknown>; onSignedIn(): Promise<void> },
): CredentialsSignIn {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = (values: Record<string, string>) => {
    setBusy(true);
    setError(null);
    void signInWithValues(machine, toolKey, entry, values, { projectId: opts.projectId, rescan: opts.rescan })
      .catch((e: unknown) => errorText(e))
      .then(async (message) => {
        setBusy(false);
        setError(message);
        if (!message) await opts.onSignedIn();
      });
  };
  return { busy, error, submit };
}
