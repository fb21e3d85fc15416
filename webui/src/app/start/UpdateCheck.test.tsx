// The update toast against the native updater's side of the contract: offered once a real user
// is signed in, kept until closed, then the download's progress, "Update ready" and the restart.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { fake } from '../../testing/fakeAuthClient';
import { Toaster, useToastStore } from '../../components/ui/toast';
import type { UpdaterDownloadEvent } from '../../lib/desktop/ipc';
import { resetUpdateCheck, UpdateCheck } from './UpdateCheck';

vi.mock('../../entities/auth/authClient', () => import('../../testing/fakeAuthClient'));

const UPDATE = { rid: 3, currentVersion: '0.9.63', version: '0.9.64', date: null, body: 'Fixes' };
let native: FakeNative;
let finishDownload: (error?: string) => void;

function installNative() {
  native = installFakeNative({
    'plugin:updater|check': () => UPDATE,
    'plugin:updater|download_and_install': () =>
      new Promise((resolve, reject) => {
        finishDownload = (error) => (error ? reject(error) : resolve(null));
      }),
    'plugin:process|restart': () => new Promise<never>(() => undefined),
  });
}
const send = (e: UpdaterDownloadEvent) => act(() => native.emit('updater-download', e));

beforeEach(() => {
  fake.reset();
  resetUpdateCheck();
  useToastStore.setState({ notices: [] });
  installNative();
});
afterEach(() => {
  cleanup();
  native.uninstall();
});

function renderCheck() {
  return render(
    <>
      <UpdateCheck />
      <Toaster />
    </>,
  );
}

describe('the update toast', () => {
  it('waits for a real user, offers the update until closed, shows progress, then restarts', async () => {
    fake.setSession({ id: 'g', email: '', isAnonymous: true });
    renderCheck();
    await act(async () => undefined);
    expect(native.commands()).not.toContain('plugin:updater|check');

    act(() => fake.setSession({ id: 'u1', email: 'a@b.co', isAnonymous: false }));
    expect(await screen.findByText('Update available')).toBeTruthy();
    expect(screen.getByText('Version 0.9.64 is ready to install.')).toBeTruthy();
    // Escape does not close it; only its close button would.
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(useToastStore.getState().notices).toHaveLength(1);
    expect(useToastStore.getState().notices[0]!.duration).toBe(Infinity);

    fireEvent.click(screen.getByRole('button', { name: 'Download & install' }));
    expect(await screen.findByText('Downloading v0.9.64')).toBeTruthy();
    expect(screen.getByText('0%')).toBeTruthy();
    await waitFor(() => expect(native.listeners('updater-download')).toBe(1));
    send({ event: 'Started', contentLength: 1000 });
    send({ event: 'Progress', chunkLength: 994 });
    expect(screen.getByText('99%')).toBeTruthy();
    expect(screen.getByRole('progressbar', { name: 'Downloading v0.9.64' }).getAttribute('aria-valuenow')).toBe('99');
    send({ event: 'Finished' });
    expect(screen.getByText('100%')).toBeTruthy();
    await act(async () => finishDownload());
    expect(await screen.findByText('Update ready')).toBeTruthy();
    expect(screen.getByText('Restarting…')).toBeTruthy();
    expect(native.commands()).not.toContain('plugin:process|restart');
    await waitFor(() => expect(native.commands()).toContain('plugin:process|restart'), { timeout: 5_000 });
    expect(native.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(1);
  });

  it('a download without a length stays at 0% until it finishes', async () => {
    fake.setSession({ id: 'u1', email: 'a@b.co', isAnonymous: false });
    renderCheck();
    fireEvent.click(await screen.findByRole('button', { name: 'Download & install' }));
    await waitFor(() => expect(native.listeners('updater-download')).toBe(1));
    send({ event: 'Started', contentLength: null });
    send({ event: 'Progress', chunkLength: 50_000 });
    expect(screen.getByText('0%')).toBeTruthy();
    send({ event: 'Finished' });
    expect(screen.getByText('100%')).toBeTruthy();
  });

  it('a failure closes the toast and shows "Update failed" with the native text', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fake.setSession({ id: 'u1', email: 'a@b.co', isAnonymous: false });
    renderCheck();
    fireEvent.click(await screen.findByRole('button', { name: 'Download & install' }));
    await waitFor(() => expect(native.listeners('updater-download')).toBe(1));
    await act(async () => finishDownload('signature verification failed'));
    await waitFor(() =>
      expect(useToastStore.getState().notices.map((n) => [n.kind, n.title, n.text])).toEqual([['error', 'Update failed', 'signature verification failed']]),
    );
    expect(error.mock.calls.some((c) => c[0] === '[update]' && c[1] === 'Update failed:')).toBe(true);
    error.mockRestore();
  });
});
