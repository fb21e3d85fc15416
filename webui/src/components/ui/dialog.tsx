// Modal dialogs on Radix: a dimmed overlay and a centred panel, focus kept inside while open.
// The overlay carries data-slot="dialog-overlay" and data-state: the native panes hide under
// any open overlay they find by those attributes, so every modal must come from here.
// `Dialog` is the common form: a title, and without `onClose` no way to dismiss it.
import { useRef, type ComponentProps, type ReactNode } from 'react';
import { AlertDialog as AlertPrimitive, Dialog as DialogPrimitive } from 'radix-ui';

export const DialogRoot = DialogPrimitive.Root;
export const DialogClose = DialogPrimitive.Close;

export function DialogOverlay(props: ComponentProps<typeof DialogPrimitive.Overlay>) {
  return <DialogPrimitive.Overlay data-slot="dialog-overlay" className="dialog-backdrop" {...props} />;
}

export function DialogContent({ className, ...props }: ComponentProps<typeof DialogPrimitive.Content>) {
  return (
    <DialogPrimitive.Portal>
      <DialogOverlay />
      <DialogPrimitive.Content
        data-slot="dialog-content"
        className={className ? `dialog ${className}` : 'dialog'}
        aria-describedby={undefined}
        {...props}
      />
    </DialogPrimitive.Portal>
  );
}

export function DialogTitle(props: ComponentProps<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title data-slot="dialog-title" {...props} />;
}

// A confirmation that interrupts: role "alertdialog", never closed by a click outside.
export function AlertDialogContent({ className, ...props }: ComponentProps<typeof AlertPrimitive.Content>) {
  return (
    <AlertPrimitive.Portal>
      <AlertPrimitive.Overlay data-slot="alert-dialog-overlay" className="dialog-backdrop" />
      <AlertPrimitive.Content
        data-slot="alert-dialog-content"
        className={className ? `dialog ${className}` : 'dialog'}
        aria-describedby={undefined}
        {...props}
      />
    </AlertPrimitive.Portal>
  );
}

const keep = (e: Event) => e.preventDefault();

const FOCUSABLE = 'input:not([disabled]), button:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

// Keyboard users start inside the dialog: on the element marked "data-autofocus", else on its
// first field or button (the close button last, so that Enter does not dismiss it), else on the
// dialog itself.
function focusInside(dialog: HTMLElement): void {
  const candidates = [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)];
  const target =
    dialog.querySelector<HTMLElement>('[data-autofocus]:not([disabled])') ??
    candidates.find((el) => !el.classList.contains('dialog-close')) ??
    dialog;
  target.focus();
}

// Radix's own focus moves, replaced: into the dialog by the rule above when it opens (in the same
// task as its mount, before the first paint, so nothing typed meanwhile goes to the page
// behind), and back to what had the focus before when it closes, also without a trigger.
function useFocusHandoff() {
  const before = useRef<HTMLElement | null>(null);
  return {
    onOpenAutoFocus(e: Event) {
      e.preventDefault();
      before.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      if (e.currentTarget instanceof HTMLElement) focusInside(e.currentTarget);
    },
    onCloseAutoFocus(e: Event) {
      e.preventDefault();
      if (before.current?.isConnected) before.current.focus();
    },
  };
}

// Esc closes a dialog that may be closed wherever the focus is, also on the page behind: Radix
// listens for it on the document. One that may not stays on Esc and on a click outside.
export function Dialog({
  title,
  role = 'dialog',
  onClose,
  className,
  children,
}: {
  title: ReactNode;
  role?: 'dialog' | 'alertdialog';
  onClose?: () => void;
  className?: string;
  children: ReactNode;
}) {
  const focus = useFocusHandoff();
  const onOpenChange = (open: boolean) => {
    if (!open) onClose?.();
  };
  if (role === 'alertdialog') {
    return (
      <AlertPrimitive.Root open onOpenChange={onOpenChange}>
        <AlertDialogContent className={className} onEscapeKeyDown={onClose ? undefined : keep} {...focus}>
          <AlertPrimitive.Title data-slot="alert-dialog-title">{title}</AlertPrimitive.Title>
          {children}
        </AlertDialogContent>
      </AlertPrimitive.Root>
    );
  }
  return (
    <DialogRoot open onOpenChange={onOpenChange}>
      <DialogContent
        className={className}
        onEscapeKeyDown={onClose ? undefined : keep}
        onInteractOutside={onClose ? undefined : keep}
        {...focus}
      >
        <DialogTitle>{title}</DialogTitle>
        {children}
        {onClose ? (
          <DialogClose className="dialog-close" aria-label="Close">
            ×
          </DialogClose>
        ) : null}
      </DialogContent>
    </DialogRoot>
  );
}
