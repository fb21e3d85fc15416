// Popovers on Radix. Their content sits in Radix's "data-radix-popper-content-wrapper", which is
// how the native panes find a floating layer over them.
import type { ComponentProps } from 'react';
import { Popover as PopoverPrimitive } from 'radix-ui';

export const Popover = PopoverPrimitive.Root;

export function PopoverTrigger(props: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  return <PopoverPrimitive.Trigger data-slot="popover-trigger" {...props} />;
}

export function PopoverContent({ sideOffset = 4, ...props }: ComponentProps<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content data-slot="popover-content" className="popover" sideOffset={sideOffset} {...props} />
    </PopoverPrimitive.Portal>
  );
}
