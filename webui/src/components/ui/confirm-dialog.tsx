// A question with two answers: the body says what happens, Cancel keeps things as they are and
// the confirm button (red for what cannot be undone) goes ahead. Esc and, for a plain dialog, its
// close button answer Cancel; while `busy` the question can be neither answered nor dismissed.
// The focus starts on Cancel, so that Enter never confirms by accident, unless `focusConfirm`.
// A `deliberate` question (one that something other than the user opened) takes its answers
// only from presses the user began after it had stood for a moment; Esc still dismisses it.
import type { ReactNode } from 'react';
import { useQuestion, type Answer } from '../../lib/deliberate';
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
  deliberate = false,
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
  deliberate?: boolean;
  className?: string;
  onConfirm(): void;
  onCancel(): void;
  children: ReactNode;
}) {
  const question = useQuestion(deliberate);
  const answer = (then: () => void) => (e: Answer) => {
    if (!deliberate || question.accepts(e)) then();
  };
  const waiting = deliberate && !question.armed ? true : undefined;
  return (
    <Dialog title={title} role={role} onClose={busy ? undefined : onCancel} className={className}>
      {children}
      <div className="dialog-buttons" data-slot="confirm-dialog-buttons">
        <button type="button" data-slot="confirm-dialog-cancel" onClick={answer(onCancel)} disabled={busy} aria-disabled={waiting}>
          {cancelLabel}
        </button>
        <button
          type="button"
          data-slot="confirm-dialog-confirm"
          className={tone}
          disabled={busy || confirmDisabled}
          data-autofocus={focusConfirm || undefined}
          aria-disabled={waiting}
          onClick={answer(onConfirm)}
        >
          {confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}
