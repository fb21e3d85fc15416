import { describe, expect, it } from 'vitest';
import { toolCatalog } from './catalog';
import { installAvailability } from './availability';
import type { ToolEntry } from './types';

const linux = { os: 'linux', arch: 'x86_64' };

describe('whether a tool can be installed from here', () => {
  it('offers no install for the tools without a recipe, and says what to do instead', () => {
    const manual = Object.entries(toolCatalog).filter(([, e]) => e.manualInstall);
    expect(manual.map(([k]) => k).sort()).toEqual(['ews-api', 'google-ads', 'granola', 'meta-ads', 'mobbin', 'zele', 'zele-calendar']);
    for (const [key, entry] of manual) {
      const a = installAvailability(key, entry, linux);
      expect(a.installable).toBe(false);
      expect(!a.installable && a.reason).toMatch(/Rescan tools\.$/);
    }
  });

  const binary = (sha256?: string): ToolEntry => ({
    label: 'Tool',
    summary: '',
    description: '',
    category: 'utility',
    installer: 'binary',
    binary: { 'linux-x86_64': { url: 'https://example.test/tool.tar.gz', archive: 'tar.gz', extract: 'tool', ...(sha256 ? { sha256 } : {}) } },
  });

  it.each([
    ['a pinned download', binary('a'.repeat(64)), linux, true, null],
    ['a download without a checksum', binary(), linux, false, /^Tool has no pinned checksum for linux-x86_64: its download is not run unchecked\. Install Tool on the machine yourself/],
    ['no download for the platform', binary('a'.repeat(64)), { os: 'darwin', arch: 'arm64' }, false, /^Tool has no download for darwin-aarch64\./],
  ])('a binary tool with %s', (_name, entry, machine, installable, reason) => {
    const a = installAvailability('tool', entry, machine);
    expect(a.installable).toBe(installable);
    if (reason) expect(!a.installable && a.reason).toMatch(reason);
  });

  it('leaves package-manager tools to their installer', () => {
    expect(installAvailability('vercel', toolCatalog.vercel!, linux)).toEqual({ installable: true });
  });
});
