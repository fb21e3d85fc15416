import { describe, expect, it } from 'vitest';
import { connectedIn, connectorOf } from './connector';

describe('connectors', () => {
  it.each([
    ['gh', 'gh', null],
    ['rclone:drive', 'rclone', 'drive'],
    ['rclone:s3', 'rclone', 's3'],
  ])('%s names tool %s, provider %s', (key, tool, provider) => {
    const c = connectorOf(key);
    expect(c?.toolKey).toBe(tool);
    expect(c?.provider?.key ?? null).toBe(provider);
  });

  it.each(['gh:a:b', 'rclone:dropbox', 'nope', '', 'gh:', 'toString'])('%j is no connector', (key) => expect(connectorOf(key)).toBeNull());

  it("reads a connector's state from the machine's tools", () => {
    const tools = { gh: { installed: true, authenticated: true }, rclone: { installed: true, authenticated: true, statusOutput: 'gdrive: drive\nstore: quellmoth' } };
    expect(connectedIn(tools, connectorOf('gh')!)).toBe(true);
    expect(connectedIn(tools, connectorOf('rclone:drive')!)).toBe(true);
    expect(connectedIn(tools, connectorOf('rclone:s3')!)).toBe(false);
    expect(connectedIn(null, connectorOf('gh')!)).toBe(false);
  });
});
