import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative } from '../../testing/fakeNative';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../../components/ui/dropdown-menu';
import { BridgeToggle } from './BridgeToggle';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  delete window.__QUELLMOTH_IPC__;
  document.body.innerHTML = '';
});

async function render(node: React.ReactNode) {
  const el = document.createElement('div');
  document.body.appendChild(el);
  await act(async () => createRoot(el).render(node));
  return el;
}

describe('BridgeToggle', () => {
  it('renders nothing outside the desktop application', async () => {
    const el = await render(<BridgeToggle />);
    expect(el.innerHTML).toBe('');
  });

  it('menu form: shows "Connect PC", starts the bridge and keeps the menu open', async () => {
    // Every command fails, so the start fails at its first step.
    const fake = installFakeNative();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const openChanges = vi.fn();
    await render(
      <DropdownMenu open onOpenChange={openChanges}>
        <DropdownMenuTrigger>Account</DropdownMenuTrigger>
        <DropdownMenuContent>
          <BridgeToggle variant="menu" />
        </DropdownMenuContent>
      </DropdownMenu>,
    );
    const item = document.querySelector('[role="menuitem"]') as HTMLElement;
    expect(item.textContent).toBe('Connect PC');
    await act(async () => item.click());
    expect(openChanges).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(fake.commands()).toContain('bridge_exec'));
    // whoami failed: the start failed and the toggle is back to "Connect PC".
    await vi.waitFor(() => expect(item.getAttribute('data-status')).toBe('disconnected'));
  });
});
