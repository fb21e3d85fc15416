import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Device, Edge } from '../../lib/api/router';
import { Toaster, useToastStore } from '../../components/ui/toast';
import { renderWithProviders, testQueryClient } from '../../testing/render';
import { deviceListQuery, edgeListQuery } from '../../entities/devices';
import { PublicUrlButton } from './components/PublicUrlButton';
import { publicUrlFor, tunnelMachines, type TunnelDeps } from './publicUrl';

afterEach(() => {
  cleanup();
  useToastStore.setState({ notices: [] });
});

const device = (id: string, extra: Partial<Device> & { deviceType?: string } = {}): Device => ({ id, name: id, status: 'ONLINE', ...extra });

describe('the machines a tunnel can go through', () => {
  it('are the online devices and edges that can serve a port, each machine once', () => {
    const devices = [
      device('pc'),
      device('phone', { deviceType: 'IOS' }),
      device('ext', { deviceType: 'WEB_EXTENSION' }),
      device('off', { status: 'OFFLINE' }),
      device('box', { deviceType: 'SANDBOX' }),
    ];
    const edges: Edge[] = [
      { id: 'edge-of-pc', deviceId: 'pc', name: 'pc', status: 'ONLINE' },
      { id: 'server', name: 'build server', status: 'ONLINE' },
      { id: 'gone', name: 'gone', status: 'OFFLINE' },
      { id: 'android', name: 'android', status: 'ONLINE', deviceType: 'ANDROID' } as Edge,
    ];
    expect(tunnelMachines(devices, edges)).toEqual([
      { id: 'pc', name: 'pc' },
      { id: 'box', name: 'box' },
      { id: 'server', name: 'build server' },
    ]);
  });
});

describe('a public URL', () => {
  const deps = (register: Awaited<ReturnType<TunnelDeps['registerPort']>>, url = 'https://t.example/s1/'): TunnelDeps & { calls: unknown[] } => {
    const calls: unknown[] = [];
    return {
      calls,
      registerPort: async (m, port) => (calls.push(['register', m, port]), register),
      createSession: async (m, port) => (calls.push(['session', m, port]), { url }),
    };
  };

  it('registers the port with the machine, then asks for a session, and keeps the page path', async () => {
    const d = deps({ success: true });
    expect(await publicUrlFor('pc', 'http://localhost:5173/app?x=1#h', d)).toBe('https://t.example/s1/app?x=1#h');
    expect(await publicUrlFor('pc', 'localhost', d)).toBe('https://t.example/s1');
    expect(d.calls).toEqual([
      ['register', 'pc', 5173],
      ['session', 'pc', 5173],
      ['register', 'pc', 80],
      ['session', 'pc', 80],
    ]);
  });

  it.each([
    ['the agent’s error', { success: false, error: 'Nothing is listening on 127.0.0.1:5173' }, 'Nothing is listening on 127.0.0.1:5173'],
    ['no error text', { success: false }, 'Nothing listening on port 5173'],
    ['no success flag', {}, 'Nothing listening on port 5173'],
  ])('fails with %s and asks for no session', async (_what, answer, message) => {
    const d = deps(answer);
    await expect(publicUrlFor('pc', 'http://localhost:5173/', d)).rejects.toThrow(message);
    expect(d.calls).toHaveLength(1);
  });

  it('refuses https on localhost without a port before asking anyone', async () => {
    const d = deps({ success: true });
    await expect(publicUrlFor('pc', 'https://localhost/', d)).rejects.toThrow('HTTPS localhost is not supported — use the http:// address of the dev server');
    expect(d.calls).toEqual([]);
  });
});

describe('the Public URL button', () => {
  function show(devices: Device[], d: TunnelDeps, address = 'http://localhost:3000/x') {
    const qc = testQueryClient();
    qc.setQueryData(deviceListQuery().queryKey, devices);
    qc.setQueryData(edgeListQuery().queryKey, []);
    const onUrl = vi.fn();
    renderWithProviders(
      <>
        <PublicUrlButton address={address} onUrl={onUrl} deps={d} />
        <Toaster />
      </>,
      qc,
    );
    return onUrl;
  }

  it('with one machine is a button that navigates to the tunnel, disabled while it runs', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const onUrl = show([device('pc')], {
      registerPort: async () => (await gate, { success: true }),
      createSession: async () => ({ url: 'https://t.example/s/' }),
    });
    const button = screen.getByRole('button', { name: 'Public URL' });
    expect(button.getAttribute('title')).toBe('This browser can’t reach localhost — create a public tunnel URL');
    fireEvent.click(button);
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(true));
    await act(async () => release());
    await waitFor(() => expect(onUrl).toHaveBeenCalledWith('https://t.example/s/x'));
    expect((button as HTMLButtonElement).disabled).toBe(false);
  });

  it('with several machines is a menu of their names; a failure is an error notice', async () => {
    const asked: string[] = [];
    const onUrl = show([device('pc', { name: 'Laptop' }), device('srv', { name: 'Server' })], {
      registerPort: async (m) => (asked.push(m), { success: false, error: 'Nothing is listening on 127.0.0.1:3000' }),
      createSession: async () => ({ url: 'x' }),
    });
    await userEvent.click(screen.getByRole('button', { name: 'Public URL' }));
    expect((await screen.findAllByRole('menuitem')).map((i) => i.textContent)).toEqual(['Laptop', 'Server']);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Server' }));
    await screen.findByText('Could not reach localhost');
    screen.getByText('Nothing is listening on 127.0.0.1:3000');
    expect(asked).toEqual(['srv']);
    expect(onUrl).not.toHaveBeenCalled();
  });

  it('without a machine is disabled and says what is missing', () => {
    show([device('phone', { deviceType: 'ANDROID' })], { registerPort: vi.fn(), createSession: vi.fn() });
    const button = screen.getByRole('button', { name: 'Public URL' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.title).toBe('This browser can’t reach localhost — connect a machine to create a public tunnel URL');
  });
});
