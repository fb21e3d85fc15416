// A modal dialog over a dimmed page. Without `onClose` it cannot be dismissed.
import type { ReactNode } from 'react';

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
  return (
    <div className="dialog-backdrop" onClick={() => onClose?.()}>
      <div
        className={className ? `dialog ${className}` : 'dialog'}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        onClick={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          if (e.key === 'Escape') onClose?.();
        }}
      >
        {onClose ? (
          <button type="button" className="dialog-close" aria-label="Close" onClick={onClose}>
            ×
          </button>
        ) : null}
        {children}
      </div>
    </div>
  );
}
