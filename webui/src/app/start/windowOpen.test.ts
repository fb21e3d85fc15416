import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeNative, type FakeNative } from '../../testing/fakeNative';
import { settings } from '../../lib/api/settings';
import { useToastStore } from '../../components/ui/toast';
import { desktopWindowOpen } from './windowOpen';

let native: FakeNative;
let opened: string[];
beforeEach(() => {
  opened = [];
  native = installFakeNative({
    open_external_url: ({ url }) => {
      if (url.includes('broken')) throw 'no handler for this address';
      opened.push(url);
      return null;
    },
  });
  useToastStore.setState({ notices: [] });
});
afterEach(() => native.uninstall());

describe('window.open in the desktop shell', () => {
  const front = settings().FRONTEND_URL;
  it.each([
    ['https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['http://example.com', 'http://example.com/'],
    ['mailto:team@example.com', 'mailto:team@example.com'],
    ['tel:+15551234', 'tel:+15551234'],
    ['/pricing', `${front}/pricing`],
  ])('%s goes to the system handler as %s', async (url, expected) => {
    expect(desktopWindowOpen(url)).toBeNull();
    await vi.waitFor(() => expect(opened).toEqual([expected]));
  });

  it.each(['', 'about:blank', undefined])('%s does nothing', async (url) => {
    expect(desktopWindowOpen(url)).toBeNull();
    await Promise.resolve();
    expect(native.calls).toEqual([]);
  });

  it.each(['file:///etc/passwd', 'javascript:alert(1)', 'quellmoth://auth/login?token=x'])('%s is refused with a warning', async (url) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(desktopWindowOpen(url)).toBeNull();
    expect(warn).toHaveBeenCalledWith('[window.open] refused non-web URL in desktop app:', url);
    warn.mockRestore();
    expect(native.calls).toEqual([]);
  });

  it('a failure shows "Could not open link" with the native text', async () => {
    desktopWindowOpen('https://broken.example/');
    await vi.waitFor(() => expect(useToastStore.getState().notices.map((n) => [n.kind, n.title, n.text])).toEqual([['error', 'Could not open link', 'no handler for this address']]));
  });
});
