// Connecting S3 with an access key: the keys go to the machine only in the command's
// environment, and the form shows the secret only when asked.
import { useState } from 'react';
import { runCommand } from '../../../lib/device';
import type { ToolMachine } from '../../../entities/tools';
import { newS3RemoteName, S3_MS, s3ConnectCommand, s3Environment, s3FormError, s3Outcome, type S3Form } from '../logic/rcloneS3';
import { SecretInput } from './SecretInput';
import { InlineError } from '../../../components/InlineError';

const EMPTY: S3Form = { accessKeyId: '', secretAccessKey: '', region: '', sessionToken: '' };

export function S3Connect({ machine, onConnected, onClose }: { machine: ToolMachine; onConnected(): Promise<void>; onClose(): void }) {
  const [form, setForm] = useState<S3Form>(EMPTY);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (k: keyof S3Form) => (v: string) => setForm((f) => ({ ...f, [k]: v }));

  const submit = async () => {
    const missing = s3FormError(form);
    if (missing) return setError(missing);
    setBusy(true);
    setError(null);
    const command = { cmd: s3ConnectCommand(newS3RemoteName(crypto.randomUUID())), env: s3Environment(form) };
    const result = await runCommand({ kind: machine.kind, id: machine.id }, command, { timeoutMs: S3_MS }).catch((e: unknown) =>
      e instanceof Error && / timed out after /.test(e.message) ? { exitCode: null } : null,
    );
    const message = s3Outcome(result);
    setBusy(false);
    if (message) return setError(message);
    setForm(EMPTY);
    await onConnected();
    onClose();
  };

  return (
    <form
      className="s3-form"
      aria-label="Connect Amazon S3"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <div className="field-row">
        <label className="field">
          <span className="field-label">Access key ID</span>
          <input name="qlm-access_key_id" autoComplete="off" value={form.accessKeyId} onChange={(e) => set('accessKeyId')(e.target.value)} />
        </label>
        <SecretInput label="Secret access key" name="secret_access_key" value={form.secretAccessKey} onChange={set('secretAccessKey')} />
      </div>
      <div className="field-row">
        <label className="field">
          <span className="field-label">Region</span>
          <input name="qlm-region" placeholder="us-east-1" value={form.region} onChange={(e) => set('region')(e.target.value)} />
        </label>
        <SecretInput label="Session token (optional)" name="session_token" value={form.sessionToken} onChange={set('sessionToken')} />
      </div>
      <InlineError message={error} />
      <div className="row-buttons">
        <button type="submit" className="primary" disabled={busy}>
          {busy ? 'Connecting…' : 'Connect'}
        </button>
        <button type="button" onClick={onClose} disabled={busy}>
          Cancel
        </button>
      </div>
    </form>
  );
}
