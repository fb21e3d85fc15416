import { describe, expect, it } from 'vitest';
import { addServerCommand, canAddServer, parseServers, parseServerTools, removable, serverTarget } from './mcp';

describe('adding an MCP server', () => {
  it.each([
    ['-x', 'https://mcp.example.com', false],
    ['--scope', 'https://mcp.example.com', false],
    ['.hidden', 'https://mcp.example.com', false],
    ['my server', 'https://mcp.example.com', false],
    ['linear', '   ', false],
    ['linear', 'https://mcp.linear.app/sse', true],
    ['_local.v2-beta', 'npx -y some-server', true],
  ])('name %j target %j allowed: %s', (name, target, ok) => expect(canAddServer(name, target)).toBe(ok));

  it('quotes the name and the target', () => {
    expect(addServerCommand('fs', "npx -y srv '$HOME'")).toBe(`cd ~ && mcporter config add 'fs' 'npx -y srv '\\''$HOME'\\''' --scope home`);
    expect(() => addServerCommand('-x', 'https://a')).toThrow();
  });
});

describe('the server list and a server opened', () => {
  it('shows an address or the command line, and lets only local servers be removed', () => {
    const servers = parseServers({ servers: [{ name: 'a', baseUrl: 'https://a/mcp', source: 'local' }, { name: 'b', command: 'npx', args: ['-y', 'b'], source: { kind: 'import' } }, { bad: 1 }] });
    expect(servers.map(serverTarget)).toEqual(['https://a/mcp', 'npx -y b']);
    expect(servers.map(removable)).toEqual([true, false]);
  });

  it('reads the tools, and output that does not parse as an error with its last 300 characters', () => {
    expect(parseServerTools('{"status":"ok","tools":[{"name":"search","description":"Find"}]}')).toEqual({ status: 'ok', tools: [{ name: 'search', description: 'Find' }] });
    const noise = `${'n'.repeat(400)}tail`;
    expect(parseServerTools(noise)).toEqual({ status: 'error', tools: [], error: noise.slice(-300) });
  });
});
