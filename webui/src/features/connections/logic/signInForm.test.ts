import { describe, expect, it } from 'vitest';
import { mainButtonLabel } from './buttonLabel';
import { isMaskedField } from '../../../entities/tools';
import { chooseSignInForm, connectButtonLabel, fieldPlaceholder } from './signInForm';

describe('credential fields', () => {
  it.each([
    ['api_key', true],
    ['API_KEY', true],
    ['password', true],
    ['accessToken', true],
    ['client_secret', true],
    ['JSESSIONID', true],
    ['li_at', true],
    ['username', false],
    ['url', false],
    ['email', false],
  ])('%s masked: %s', (name, masked) => expect(isMaskedField(name)).toBe(masked));

  it('gives the address field its example', () => {
    expect(fieldPlaceholder('url')).toBe('https://example.com');
    expect(fieldPlaceholder('username')).toBeUndefined();
  });
});

describe('the sign-in form of a tool', () => {
  it.each([
    [{ kind: 'api-key' }, 'none'],
    [{ loginCmd: 'x login', loginTerminalHint: 'run it', loginNoBrowser: true, kind: 'interactive' }, 'terminal-hint'],
    [{ loginCmd: 'x login', loginTerminalHint: 'run it', kind: 'api-key' }, 'agent-assisted'],
    [{ loginCmd: 'x login <token>', kind: 'api-key' }, 'credentials'],
    [{ loginCmd: 'x login', kind: 'device-code' }, 'device-code'],
    [{ loginCmd: 'x login', kind: 'oauth-paste' }, 'browser'],
    [{ loginCmd: 'x login', kind: 'interactive' }, 'browser'],
  ])('%j -> %s', (tool, form) => expect(chooseSignInForm(tool)).toBe(form));

  it.each([
    [{ busy: true, signedIn: true, hasAccount: true }, 'Connecting…'],
    [{ busy: false, signedIn: false, hasAccount: true }, '+ Add account'],
    [{ busy: false, signedIn: true, hasAccount: false }, '+ Add account'],
    [{ busy: false, signedIn: false, hasAccount: false, signInWith: 'Sign in with GitHub' }, 'Sign in with GitHub'],
    [{ busy: false, signedIn: false, hasAccount: false }, 'Connect GitHub CLI →'],
  ])('connect button %j -> %s', (o, label) => expect(connectButtonLabel({ label: 'GitHub CLI', ...o })).toBe(label));
});

describe('the main button', () => {
  it.each([
    [{ working: true, installed: true, done: false, connects: true }, 'Connecting…'],
    [{ working: true, installed: true, done: false, connects: false }, 'Adding…'],
    [{ working: true, installed: false, done: false, connects: true }, 'Installing…'],
    [{ working: false, installed: true, done: true, connects: true }, 'Connected'],
    [{ working: false, installed: true, done: true, connects: false }, 'Added'],
    [{ working: false, installed: true, done: false, connects: true }, 'Connect'],
    [{ working: false, installed: true, done: false, connects: false }, 'Add'],
    [{ working: false, installed: false, done: false, connects: true }, 'Install & connect'],
    [{ working: false, installed: false, done: false, connects: false }, 'Install'],
  ])('%j -> %s', (s, label) => expect(mainButtonLabel(s)).toBe(label));
});
