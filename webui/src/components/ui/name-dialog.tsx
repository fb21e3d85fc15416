// A dialog that asks for one name: saving is offered once the trimmed text is not empty, and
// the backend's refusal is shown under the field while the dialog stays open.
import { useState } from 'react';
import { FormDialog } from './form-dialog';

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
  return (
    <FormDialog title={title} formClassName="name-dialog-form" busy={busy} submitDisabled={!name.trim()} onSubmit={() => onSave(name.trim())} onCancel={onCancel}>
      <input aria-label={label} value={name} maxLength={maxLength} autoFocus onChange={(e) => setName(e.target.value)} disabled={busy} />
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
    </FormDialog>
  );
}
