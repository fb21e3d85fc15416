// The start document's boot script, run in a fresh page.
import { readFileSync } from 'node:fs';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const script = readFileSync(`${__dirname}/../../public/boot.js`, 'utf8');

function runBoot() {
  new Function(script)();
  return window.__quellmothStaleChunk!;
}

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  document.documentElement.className = '';
  document.getElementById('anti-landing-flash')?.remove();
  document.documentElement.removeAttribute('data-presign');
  delete window.__QUELLMOTH_IPC__;
  delete window.__quellmothPlacePresign;
  document.body.innerHTML = '';
});

describe('boot script', () => {
  it('reloads once for a stale chunk within 60 seconds', () => {
    const reload = vi.fn();
    vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, pathname: '/t/1', search: '?a=1', reload } as Location);
    const guard = runBoot();
    vi.spyOn(Date, 'now').mockReturnValue(1_000_000);
    expect(guard('Failed to fetch dynamically imported module: /assets/x.js')).toBe(true);
    expect(guard('ChunkLoadError: Loading chunk 7 failed')).toBe(false);
    expect(guard('TypeError: x is undefined')).toBe(false);
    vi.spyOn(Date, 'now').mockReturnValue(1_061_000);
    expect(guard('Importing a module script failed.')).toBe(true);
    expect(reload).toHaveBeenCalledTimes(2);
    expect(sessionStorage.getItem('__chunkReload:/t/1?a=1')).toBe('1061000');
    vi.restoreAllMocks();
  });

  it('loads the embedding agent only when framed on a local host', () => {
    const cases: [string, boolean, boolean][] = [
      ['localhost', true, true],
      ['127.0.0.1', true, true],
      ['localhost', false, false],
      ['app.quellmoth.com', true, false],
    ];
    for (const [hostname, framed, loads] of cases) {
      document.querySelectorAll('script[src="/embed/agent.js"]').forEach((el) => el.remove());
      vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, hostname } as Location);
      if (framed) vi.spyOn(window, 'top', 'get').mockReturnValue({} as Window);
      runBoot();
      expect(document.querySelectorAll('script[src="/embed/agent.js"]').length, `${hostname} framed=${framed}`).toBe(loads ? 1 : 0);
      vi.restoreAllMocks();
    }
  });

  it('sets the theme class and hides the landing page for returning users', () => {
    localStorage.setItem('theme', 'light');
    localStorage.setItem('appShell', '1');
    runBoot();
    expect(document.documentElement.classList.contains('light')).toBe(true);
    expect(document.getElementById('anti-landing-flash')?.textContent).toBe('[data-landing]{display:none}');
  });

  it("shows the start document's sign-in screen only in a desktop window a newcomer starts at the root", () => {
    const cases: [string, { platform?: string; path?: string; signedIn?: boolean }, boolean][] = [
      ['a newcomer at the root', {}, true],
      ['the start document by its name', { path: '/index.html' }, true],
      ['its second name', { path: '/_shell.html' }, true],
      ['a user who was signed in here', { signedIn: true }, false],
      ['another screen', { path: '/t/abc' }, false],
      ['a plain browser', { platform: 'none' }, false],
      ['macOS, which draws another chrome', { platform: 'macos' }, false],
    ];
    for (const [name, { platform = 'linux', path = '/', signedIn = false }, shown] of cases) {
      document.documentElement.removeAttribute('data-presign');
      delete window.__quellmothPlacePresign;
      document.body.innerHTML = '<template id="presign-template"><div id="presign"></div></template>';
      localStorage.clear();
      if (signedIn) localStorage.setItem('quelmo_signed_in', '1');
      if (platform === 'none') delete window.__QUELLMOTH_IPC__;
      else window.__QUELLMOTH_IPC__ = { os: { platform } } as unknown as NonNullable<Window['__QUELLMOTH_IPC__']>;
      vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, pathname: path } as Location);
      runBoot();
      // What the start document calls after the template.
      (window.__quellmothPlacePresign as (() => void) | undefined)?.();
      expect(document.documentElement.hasAttribute('data-presign'), name).toBe(shown);
      expect(document.getElementById('presign') !== null, name).toBe(shown);
      vi.restoreAllMocks();
    }
  });
});
