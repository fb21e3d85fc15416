import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { Toaster, useToastStore } from '../../components/ui/toast';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { fileNameOf, watchDownloads } from './downloadNotices';

// The native side's one event listener lives as long as the page, so one fake serves the file.
let reveal: (args: { paths: string[] }) => null = () => null;
let native: FakeNative;
let stop: () => void;
beforeAll(async () => {
  native = installFakeNative({ 'plugin:opener|reveal_item_in_dir': (args) => reveal(args) });
  stop = watchDownloads();
  await new Promise((r) => setTimeout(r, 0));
});
afterAll(() => {
  stop();
  native.uninstall();
});
afterEach(() => {
  cleanup();
  native.calls.length = 0;
  useToastStore.setState({ notices: [] });
});

const download = (d: { state: 'done' | 'failed'; url: string; path: string | null }) => act(() => native.emit('native-browser', { kind: 'download', ...d }));

const toast = (title: string) => screen.getByText(title).closest('[data-slot="toast"]') as HTMLElement;

describe('download notices', () => {
  it.each([
    ['/home/me/Downloads/report.pdf', 'report.pdf'],
    ['C:\\Users\\me\\Downloads\\setup.exe', 'setup.exe'],
    ['C:\\Users\\me/mixed\\name.txt', 'name.txt'],
    ['plain.zip', 'plain.zip'],
  ])('%s is shown as %s', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it('a finished download names the file and shows it in its folder through the opener', async () => {
    expect(native.listeners('native-browser')).toBe(1);
    reveal = () => null;
    render(<Toaster />);
    download({ state: 'done', url: 'https://files.example/r.pdf', path: '/home/me/Downloads/r.pdf' });
    const t = toast('Download complete');
    expect(t.dataset.kind).toBe('success');
    within(t).getByText('r.pdf');
    fireEvent.click(within(t).getByRole('button', { name: 'Show in folder' }));
    expect(native.calls).toEqual([{ cmd: 'plugin:opener|reveal_item_in_dir', args: { paths: ['/home/me/Downloads/r.pdf'] } }]);
    expect(screen.queryByText('Could not open folder')).toBeNull();
  });

  it('a folder that cannot be opened says so with the native error', async () => {
    reveal = () => {
      throw 'no file manager';
    };
    render(<Toaster />);
    download({ state: 'done', url: 'https://files.example/a.zip', path: '/tmp/a.zip' });
    fireEvent.click(within(toast('Download complete')).getByRole('button', { name: 'Show in folder' }));
    const t = await screen.findByText('Could not open folder');
    expect(t.closest('[data-slot="toast"]')?.getAttribute('data-kind')).toBe('error');
    screen.getByText('no file manager');
  });

  it("the page's own saves get the same notices", () => {
    expect(native.listeners('webview://download')).toBe(1);
    render(<Toaster />);
    act(() => native.emit('webview://download', { state: 'done', url: 'blob:qmapp://localhost/1', path: '/home/me/Downloads/export.json' }));
    within(toast('Download complete')).getByText('export.json');
    act(() => native.emit('webview://download', { state: 'failed', url: 'blob:qmapp://localhost/2', path: null }));
    within(toast('Download failed')).getByText('blob:qmapp://localhost/2');
  });

  it('a failed download names its address; a finished one without a path shows nothing', () => {
    render(<Toaster />);
    download({ state: 'failed', url: 'https://files.example/big.iso', path: null });
    download({ state: 'done', url: 'https://files.example/x', path: null });
    const t = toast('Download failed');
    expect(t.dataset.kind).toBe('error');
    within(t).getByText('https://files.example/big.iso');
    expect(useToastStore.getState().notices).toHaveLength(1);
  });
});
