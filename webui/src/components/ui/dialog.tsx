// Modal dialogs on Radix: a dimmed overlay and a centred panel, focus kept inside while open.
// The overlay carries data-slot="dialog-overlay" and data-state: the native panes hide under
// any open overlay they find by those attributes, so every modal must come from here.
// `Dialog` is the common form: a title, and without `onClose` no way to dismiss it.
import type { ComponentProps, ReactNode } from 'react';
import { AlertDialog as AlertPrimitive, Dialog as DialogPrimitive } from 'radix-ui';

export const DialogRoot = DialogPrimitive.Root;
export const DialogTrigger = DialogPrimitive.Trigger;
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

export function DialogDescription(props: ComponentProps<typeof DialogPrimitive.Description>) {
  return <DialogPrimitive.Description data-slot="dialog-description" {...props} />;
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
  const onOpenChange = (open: boolean) => {
    if (!open) onClose?.();
  };
  if (role === 'alertdialog') {
    return (
      <AlertPrimitive.Root open onOpenChange={onOpenChange}>
        <AlertDialogContent className={className} onEscapeKeyDown={onClose ? undefined : keep}>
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
      >
        {onClose ? (
          <DialogClose className="dialog-close" aria-label="Close">
            ×
          </DialogClose>
        ) : null}
        <DialogTitle>{title}</DialogTitle>
        {children}
      </DialogContent>
    </DialogRoot>
  );
}
