// A dialog that asks for one name: saving is offered once the trimmed text is not empty, and
// the backend's refusal is shown under the field while the dialog stays open.
import { useState, type FormEvent } from 'react';
import { Dialog } from './dialog';

export interface NameDialogProps {
  title: string;
  // The field's accessible name ("Project name", "Machine name").
  label: string;
  initial: string;
  busy: boolean;
  error: string;
  maxLength?: number;
  onSave(name: string): void;
  onCancel(): void;
}

export function NameDialog({ title, label, initial, busy, error, maxLength = 200, onSave, onCancel }: NameDialogProps) {
  const [name, setName] = useState(initial);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim()) onSave(name.trim());
  };
  return (
    <Dialog title={title} onClose={busy ? undefined : onCancel}>
      <form className="name-dialog-form" onSubmit={submit}>
        <input aria-label={label} value={name} maxLength={maxLength} autoFocus onChange={(e) => setName(e.target.value)} disabled={busy} />
        {error ? (
          <p className="form-error" role="alert">
            {error}
          </p>
        ) : null}
        <div className="dialog-buttons">
          <button type="button" onClick={onCancel} disabled={busy}>
            Cancel
          </button>
          <button type="submit" className="primary" disabled={busy || !name.trim()}>
            Save
          </button>
        </div>
      </form>
    </Dialog>
  );
}
