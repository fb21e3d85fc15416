import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { installFakeNative, type FakeNative } from '../testing/fakeNative';
import type { UpdaterDownloadEvent } from '../lib/desktop/ipc';
import { ErrorBoundary } from './ErrorBoundary';

function Broken(): never {
  throw new Error('render failed');
}

let native: FakeNative | null = null;
let finish: (error?: string) => void;
let quiet: { mock: { calls: unknown[][] }; mockRestore(): void };
beforeEach(() => {
  quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  native?.uninstall();
  native = null;
  quiet.mockRestore();
});

function desktopWithUpdate() {
  native = installFakeNative({
    'plugin:updater|check': () => ({ rid: 1, currentVersion: '0.9.63', version: '0.9.64', date: null, body: null }),
    'plugin:updater|download_and_install': () => new Promise((resolve, reject) => (finish = (e) => (e ? reject(e) : resolve(null)))),
    'plugin:process|restart': () => new Promise<never>(() => undefined),
  });
}
const send = (e: UpdaterDownloadEvent) => act(() => native!.emit('updater-download', e));

describe('the error screen', () => {
  it('in a browser: the error and the three ways out, no update', async () => {
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeTruthy();
    expect(screen.getByText('render failed')).toBeTruthy();
    for (const name of ['Reload Application', 'Return to Home']) expect(screen.getByRole('button', { name })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Reset app data' })).toBeTruthy();
    expect(quiet.mock.calls.some((c: unknown[]) => c.includes('Error caught by ErrorBoundary:'))).toBe(true);
  });

  it('in the desktop shell offers the update, hides the other buttons while installing, and can retry', async () => {
    desktopWithUpdate();
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Update to v0.9.64' }));
    await waitFor(() => expect(native!.listeners('updater-download')).toBe(1));
    send({ event: 'Started', contentLength: 400 });
    send({ event: 'Progress', chunkLength: 100 });
    expect(screen.getByText('Downloading v0.9.64… 25%')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Reload Application' })).toBeNull();
    expect(screen.queryByRole('link', { name: 'Reset app data' })).toBeNull();
    send({ event: 'Finished' });
    expect(screen.getByText('Installing update…')).toBeTruthy();
    await act(async () => finish('the update package holds no executable "quellmoth"'));
    expect(await screen.findByText('Update failed: the update package holds no executable "quellmoth"')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Reload Application' })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Retry update to v0.9.64' }));
    await waitFor(() => expect(native!.listeners('updater-download')).toBe(1));
    await act(async () => finish());
    expect(await screen.findByText('Update ready — restarting…')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Return to Home' })).toBeNull();
    await waitFor(() => expect(native!.commands()).toContain('plugin:process|restart'), { timeout: 5_000 });
    expect(native!.commands().filter((c) => c === 'plugin:updater|download_and_install')).toHaveLength(2);
  });
});
