// A modal dialog over a dimmed page. Without `onClose` it cannot be dismissed.
import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';

const FOCUSABLE = 'input:not([disabled]), button:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

// Keyboard users start inside the dialog: on the element marked "data-autofocus", else on its
// first field or button (the close button last, so that Enter does not dismiss it), else on the
// dialog itself.
function focusInside(dialog: HTMLElement): void {
  if (dialog.contains(document.activeElement)) return;
  const candidates = [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)];
  const target =
    dialog.querySelector<HTMLElement>('[data-autofocus]:not([disabled])') ??
    candidates.find((el) => !el.classList.contains('dialog-close')) ??
    dialog;
  target.focus();
}

export function Dialog({
  titleId,
  role = 'dialog',
  onClose,
  className,
  children,
}: {
  titleId: string;
  role?: 'dialog' | 'alertdialog';
  onClose?: () => void;
  className?: string;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  // Before the first paint, so that nothing typed meanwhile goes to the page behind.
  useLayoutEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (ref.current) focusInside(ref.current);
    return () => {
      if (before?.isConnected) before.focus();
    };
  }, []);

  // Esc closes the dialog wherever the focus is, also when it sits on the page behind.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || !closeRef.current) return;
      e.preventDefault();
      closeRef.current();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div className="dialog-backdrop" onClick={() => onClose?.()}>
      <div
        ref={ref}
        className={className ? `dialog ${className}` : 'dialog'}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onClick={(e) => e.stopPropagation()}
      >
        {children}
        {onClose ? (
          <button type="button" className="dialog-close" aria-label="Close" onClick={onClose}>
            ×
          </button>
        ) : null}
      </div>
    </div>
  );
}
