import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { deviceWireText } from '../../../lib/device';
import { toolCatalog } from '../catalog/catalog';
import type { ToolEntry } from '../catalog/types';
import { fillPlaceholders, isMaskedField, loginKind, loginPlaceholders } from './kinds';

const entry = (e: Partial<ToolEntry>) => ({ label: 'T', summary: '', description: '', category: 'utility', installer: 'npm', ...e }) as ToolEntry;

describe('login kinds', () => {
  it.each([
    ['no login command', {}, 'none'],
    ['typed values', { loginCmd: 'T_KEY=<api_key> t login' }, 'api-key'],
    ['a device code', { loginCmd: 't login', deviceCodePattern: 'code: (\\S+)' }, 'device-code'],
    ['a callback port', { loginCmd: 't login', oauthCallbackPort: 8085 }, 'oauth-callback'],
    ['a pasted code', { loginCmd: 't login', stdinPaste: true }, 'oauth-paste'],
    ['a link only', { loginCmd: 't login', oauthUrlPattern: '(https://\\S+)' }, 'oauth-open'],
    ['a browser, no pattern of its own', { loginCmd: 't login' }, 'oauth-open'],
    ['no browser and no pattern', { loginCmd: 't login', loginNoBrowser: true }, 'interactive'],
  ])('%s', (_name, e, kind) => {
    expect(loginKind(entry(e))).toBe(kind);
  });

  it('gives the sample fake tools the kinds their tests expect', () => {
    const kinds = Object.fromEntries(['qm-fake-link', 'qm-fake-code', 'qm-fake-stdin', 'qm-fake-callback', 'qm-fake-key'].map((k) => [k, loginKind(toolCatalog[k]!)]));
    expect(kinds).toEqual({ 'qm-fake-link': 'oauth-open', 'qm-fake-code': 'device-code', 'qm-fake-stdin': 'oauth-paste', 'qm-fake-callback': 'oauth-callback', 'qm-fake-key': 'api-key' });
  });
});

describe('credentials fields', () => {
  it.each([
    ['api_key', true],
    ['API_TOKEN', true],
    ['password', true],
    ['client_secret', true],
    ['JSESSIONID', true],
    ['li_at', true],
    ['username', false],
    ['url', false],
    ['email', false],
  ])('%s is masked: %s', (name, masked) => {
    expect(isMaskedField(name)).toBe(masked);
  });

  it('are the placeholders of the login command, in order, each once', () => {
    expect(loginPlaceholders('A=<user> B=<api_key> C=<user> t login')).toEqual(['user', 'api_key']);
  });
});

describe('typed values in the login command', () => {
  const values = { user: "o'brien", api_key: 'k-$(touch pwned)-`id`' };

  it('reach the tool through the environment, never in the command text', () => {
    const c = fillPlaceholders('T_USER=<user> T_KEY=<api_key> env', values);
    expect(c.cmd).toBe('T_USER="$QLM_SECRET_0" T_KEY="$QLM_SECRET_1" env');
    expect(c.cmd).not.toContain('brien');
    const env = execFileSync('/bin/sh', ['-c', deviceWireText(c)], { encoding: 'utf8', env: { PATH: process.env.PATH } });
    expect(env).toContain(`T_USER=${values.user}\n`);
    expect(env).toContain(`T_KEY=${values.api_key}\n`);
  });

  it('are refused where they would become a program argument', () => {
    expect(() => fillPlaceholders('t login --key <api_key>', values)).toThrow('passes <api_key> as a program argument');
    expect(() => fillPlaceholders('export T_KEY=<api_key>; t login', values)).not.toThrow();
  });

  it('are only environment assignments in every catalogue entry', () => {
    for (const [key, e] of Object.entries(toolCatalog)) {
      if (e.loginCmd && loginPlaceholders(e.loginCmd).length > 0) expect(() => fillPlaceholders(e.loginCmd!, {}), key).not.toThrow();
    }
  });
});
