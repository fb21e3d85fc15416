// Only paths of this application are followed; links from server or agent text are opened by
// scheme.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appNavigate, isAppPath, openLink, registerNavigator } from './navigate';
import { setLoggingEnabled } from '../../lib/logger';

const go = vi.fn();
let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  setLoggingEnabled(true);
  registerNavigator(go);
  go.mockReset();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  registerNavigator(null);
  vi.restoreAllMocks();
});

describe('appNavigate', () => {
  it.each([
    ['/', true],
    ['/t/3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6', true],
    ['/new?prompt=a%20b&animate=0', true],
    ['/todos#top', true],
    ['//x', false], // another host, protocol-relative
    ['//x/t/1', false],
    ['/\\x', false], // browsers read "/\" as "//"
    ['https://x', false],
    ['javascript:alert(1)', false],
    ['x', false],
    ['', false],
    ['/a b', false],
    ['/a\nb', false],
    [' /a', false],
  ])('%j is followed: %s', (path, ok) => {
    expect(isAppPath(path)).toBe(ok);
    expect(appNavigate(path)).toBe(ok);
    if (ok) expect(go).toHaveBeenCalledExactlyOnceWith(path, false);
    else {
      expect(go).not.toHaveBeenCalled();
      expect(warn).toHaveBeenCalledWith('[appNavigate]', 'refused non-app path:', path);
    }
  });

  it('replaces when asked', () => {
    appNavigate('/todos', { replace: true });
    expect(go).toHaveBeenCalledWith('/todos', true);
  });

  it('loads the page before the router has registered', () => {
    registerNavigator(null);
    const assign = vi.fn();
    const replace = vi.fn();
    vi.stubGlobal('location', { ...window.location, assign, replace });
    try {
      appNavigate('/todos');
      appNavigate('/usage', { replace: true });
      appNavigate('//evil');
    } finally {
      vi.unstubAllGlobals();
    }
    expect(assign).toHaveBeenCalledExactlyOnceWith('/todos');
    expect(replace).toHaveBeenCalledExactlyOnceWith('/usage');
  });
});

describe('openLink', () => {
  it.each([
    ['/todos', 'app'],
    ['//x', 'refused'],
    ['https://example.com/a', 'external'],
    ['http://example.com', 'external'],
    ['mailto:a@b.co', 'external'],
    ['tel:+123', 'external'],
    ['javascript:alert(1)', 'refused'],
    ['file:///etc/passwd', 'refused'],
    ['data:text/html,<b>x</b>', 'refused'],
    ['not a link', 'refused'],
  ])('%s: %s', (href, kind) => {
    // In a browser an outside address opens in a new tab.
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const followed = openLink(href);
    expect(followed).toBe(kind !== 'refused');
    expect(go).toHaveBeenCalledTimes(kind === 'app' ? 1 : 0);
    expect(open).toHaveBeenCalledTimes(kind === 'external' ? 1 : 0);
  });
});
