// A question with two answers: the body says what happens, Cancel keeps things as they are and
// the confirm button (red for what cannot be undone) goes ahead. Esc and, for a plain dialog, its
// close button answer Cancel; while `busy` the question can be neither answered nor dismissed.
// The focus starts on Cancel, so that Enter never confirms by accident, unless `focusConfirm`.
import type { ReactNode } from 'react';
import { Dialog } from './dialog';

export function ConfirmDialog({
  title,
  confirmLabel,
  cancelLabel = 'Cancel',
  tone = 'danger',
  role = 'alertdialog',
  busy = false,
  confirmDisabled = false,
  focusConfirm = false,
  className,
  onConfirm,
  onCancel,
  children,
}: {
  title: ReactNode;
  confirmLabel: ReactNode;
  cancelLabel?: ReactNode;
  tone?: 'danger' | 'primary';
  role?: 'dialog' | 'alertdialog';
  busy?: boolean;
  confirmDisabled?: boolean;
  focusConfirm?: boolean;
  className?: string;
  onConfirm(): void;
  onCancel(): void;
  children: ReactNode;
}) {
  return (
    <Dialog title={title} role={role} onClose={busy ? undefined : onCancel} className={className}>
      {children}
      <div className="dialog-buttons" data-slot="confirm-dialog-buttons">
        <button type="button" data-slot="confirm-dialog-cancel" onClick={onCancel} disabled={busy}>
          {cancelLabel}
        </button>
        <button
          type="button"
          data-slot="confirm-dialog-confirm"
          className={tone}
          disabled={busy || confirmDisabled}
          data-autofocus={focusConfirm || undefined}
          onClick={onConfirm}
        >
          {confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}
