// A dialog that takes input: its fields, then Cancel and the submit button ("Save" unless
// named). Enter in a field submits; Esc and the close button answer Cancel. While `busy` the
// dialog can be neither submitted nor dismissed.
import type { FormEvent, ReactNode } from 'react';
import { Dialog } from './dialog';

export function FormDialog({
  title,
  submitLabel = 'Save',
  cancelLabel = 'Cancel',
  busy = false,
  submitDisabled = false,
  className,
  formClassName = 'dialog-form',
  onSubmit,
  onCancel,
  children,
}: {
  title: ReactNode;
  submitLabel?: ReactNode;
  cancelLabel?: ReactNode;
  busy?: boolean;
  submitDisabled?: boolean;
  className?: string;
  formClassName?: string;
  onSubmit(): void;
  onCancel(): void;
  children: ReactNode;
}) {
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!busy && !submitDisabled) onSubmit();
  };
  return (
    <Dialog title={title} onClose={busy ? undefined : onCancel} className={className}>
      <form className={formClassName} onSubmit={submit}>
        {children}
        <div className="dialog-buttons" data-slot="form-dialog-buttons">
          <button type="button" onClick={onCancel} disabled={busy}>
            {cancelLabel}
          </button>
          <button type="submit" className="primary" disabled={busy || submitDisabled}>
            {submitLabel}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
