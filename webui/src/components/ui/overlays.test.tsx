// Every overlay announces itself the way the native panes look for it: modal backdrops by
// data-slot "*-overlay" with data-state "open", floating layers inside Radix's popper wrapper.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Dialog } from './dialog';
import { Popover, PopoverContent, PopoverTrigger } from './popover';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from './dropdown-menu';
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from './tooltip';

beforeAll(() => {
  // jsdom has no ResizeObserver; the popper only measures with it.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});
afterEach(cleanup);

const openOverlays = () => document.querySelectorAll('[data-slot$="-overlay"][data-state="open"]');
const inPopper = (el: Element) => el.closest('[data-radix-popper-content-wrapper]') !== null;

describe('overlays', () => {
  it.each([
    ['dialog', 'Quellmoth'],
    ['alertdialog', 'Disconnect this PC?'],
  ] as const)('a %s carries an open overlay and closes on Escape when it may', async (role, title) => {
    const onClose = vi.fn();
    render(
      <Dialog title={title} role={role} onClose={onClose}>
        <button type="button">Inside</button>
      </Dialog>,
    );
    expect(screen.getByRole(role, { name: title })).toBeTruthy();
    expect(openOverlays()).toHaveLength(1);
    await userEvent.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a dialog without onClose stays open on Escape and on a click outside, with no Close button', async () => {
    render(
      <Dialog title="Quellmoth">
        <p>text</p>
      </Dialog>,
    );
    const user = userEvent.setup({ pointerEventsCheck: 0 });
    await user.keyboard('{Escape}');
    await user.click(document.querySelector('[data-slot="dialog-overlay"]')!);
    expect(screen.getByRole('dialog', { name: 'Quellmoth' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
  });

  it('popover, menu and tooltip content sit in the popper wrapper', async () => {
    render(
      <TooltipProvider>
        <Popover open>
          <PopoverTrigger>Filter</PopoverTrigger>
          <PopoverContent>Popover body</PopoverContent>
        </Popover>
        <DropdownMenu open modal={false}>
          <DropdownMenuTrigger>View options</DropdownMenuTrigger>
          <DropdownMenuContent>
            <DropdownMenuItem>Select windows…</DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
        <Tooltip open>
          <TooltipTrigger>New TODO</TooltipTrigger>
          <TooltipContent>New TODO — opens in a popup window</TooltipContent>
        </Tooltip>
      </TooltipProvider>,
    );
    expect(inPopper(screen.getByText('Popover body'))).toBe(true);
    expect(inPopper(screen.getByRole('menuitem', { name: 'Select windows…' }))).toBe(true);
    expect(inPopper(screen.getAllByText('New TODO — opens in a popup window')[0]!)).toBe(true);
    expect(openOverlays()).toHaveLength(0);
  });
});
