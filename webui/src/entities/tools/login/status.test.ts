import { describe, expect, it } from 'vitest';
import { toolCatalog } from '../catalog/catalog';
import { accountsOf, readStatus, statusCommand, toolStatusLabel } from './status';

const gh = toolCatalog.gh!;

describe('status checks', () => {
  it('ask "which" first and merge the status output', () => {
    expect(statusCommand('gh', gh)).toBe("which 'gh' >/dev/null 2>&1 || exit 127; { gh auth status; } 2>&1");
    expect(statusCommand('mcporter', toolCatalog.mcporter!)).toBe("which 'mcporter'");
  });

  it.each([
    ['127 is not installed, whatever the output', 127, 'gh: found elsewhere', { installed: false, authenticated: false }],
    ['0 is signed in', 0, 'Logged in to github.com account octo-cat (keyring)', { installed: true, authenticated: true, accounts: ['octo-cat'] }],
    ['another code is installed, not signed in', 1, 'You are not logged into any GitHub hosts.', { installed: true, authenticated: false, accounts: [] }],
  ])('%s', (_name, code, output, expected) => {
    expect(readStatus(gh, code, output)).toMatchObject(expected);
  });

  it('give no result without an exit code', () => {
    expect(readStatus(gh, null, '')).toBeNull();
  });

  it('find the distinct accounts with colour codes removed', () => {
    const out = '\u001b[32m✓\u001b[0m Logged in to github.com account \u001b[1mocto\u001b[0m\nLogged in to github.com account octo\nLogged in to ghe.io account other';
    expect(accountsOf(gh, out)).toEqual(['octo', 'other']);
  });
});

describe('status labels', () => {
  const fake = toolCatalog['qm-fake-link']!;
  it.each([
    ['no state', undefined, 'Not checked'],
    ['not signed in', { installed: true, authenticated: false }, 'Not linked'],
    ['one account', { installed: true, authenticated: true, statusOutput: 'Logged in as ana@example.com' }, 'ana'],
    ['two accounts', { installed: true, authenticated: true, statusOutput: 'Logged in as a@x.io\nLogged in as b@x.io' }, '2 accounts'],
  ])('%s', (_name, state, label) => {
    expect(toolStatusLabel(fake, state)).toBe(label);
  });
});
