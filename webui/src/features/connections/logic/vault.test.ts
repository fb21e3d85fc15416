import { describe, expect, it } from 'vitest';
import { machineConnections } from './vault';

describe("a machine's connections", () => {
  it('lists signed-in tools with their accounts and the remotes, leaving out the rest and the own storage', () => {
    const tools = {
      gh: { installed: true, authenticated: true, statusOutput: 'github.com\n  ✓ Logged in to github.com account nova-dev (keyring)\n' },
      vercel: { installed: true, authenticated: false, statusOutput: 'Not logged in' },
      rclone: { installed: true, authenticated: true, statusOutput: 'gdrive: drive\nstore: quellmoth\ns3_ab: s3' },
      node: { installed: true, authenticated: true },
    };
    expect(machineConnections(tools)).toEqual([
      { key: 'gh', label: 'GitHub CLI', accounts: ['nova-dev'] },
      { key: 'rclone:gdrive', label: 'Google Drive', accounts: [] },
      { key: 'rclone:s3_ab', label: 's3_ab', accounts: [] },
    ]);
  });

  it('is empty for a machine that has reported nothing', () => {
    expect(machineConnections(null)).toEqual([]);
    expect(machineConnections({ rclone: { installed: false, statusOutput: 'gdrive: drive' } })).toEqual([]);
  });
});
