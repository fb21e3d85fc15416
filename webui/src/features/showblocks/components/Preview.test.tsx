import { afterEach, describe, expect, it, vi } from 'vitest';
import { openWeb, previewSandbox, PREVIEW_SANDBOX } from './Preview';

afterEach(() => vi.restoreAllMocks());

describe('what a preview may reach', () => {
  it('never gives a frame of this application own origin same-origin access', () => {
    expect(previewSandbox(`${window.location.origin}/settings`)).not.toContain('allow-same-origin');
    expect(previewSandbox('http://localhost:5173/')).toBe(PREVIEW_SANDBOX);
  });

  it.each(['javascript:alert(document.cookie)', 'data:text/html,<script>1</script>', 'file:///etc/passwd', 'not a url'])('refuses to open %s', (url) => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    expect(openWeb(url)).toBe(false);
    expect(open).not.toHaveBeenCalled();
  });
});
