import { describe, expect, it } from 'vitest';
import { callbackUrl, pastedCode } from './relays';

const signInLink = 'https://accounts.example.com/o/oauth2/auth?client_id=x&redirect_uri=http%3A%2F%2Flocalhost%3A8085%2Foauth2callback&state=s1';

describe('a pasted redirect for a callback port', () => {
  it.each([
    ['a link to 127.0.0.1 keeps its path and query', 'http://127.0.0.1:9999/callback?code=abc&state=s1', 'http://localhost:8085/callback?code=abc&state=s1'],
    ['a link to localhost likewise', ' http://localhost/done?state=s1&code=4%2F0A ', 'http://localhost:8085/done?state=s1&code=4%2F0A'],
    ['a link elsewhere takes the sign-in link redirect path', 'https://example.com/landing?code=abc', 'http://localhost:8085/oauth2callback?code=abc'],
    ['a bare code becomes the code parameter', '4/0AX4XfWh&x=1', 'http://localhost:8085/oauth2callback?code=4%2F0AX4XfWh%26x%3D1'],
  ])('%s', (_name, pasted, url) => {
    expect(callbackUrl(pasted, signInLink, 8085)).toBe(url);
  });

  it('falls back to "/" without a local redirect, and refuses what is neither', () => {
    expect(callbackUrl('abcdefghijkl', null, 8085)).toBe('http://localhost:8085/?code=abcdefghijkl');
    expect(callbackUrl('short', signInLink, 8085)).toBeNull();
    expect(callbackUrl('has white space in it', signInLink, 8085)).toBeNull();
  });
});

describe('a pasted code', () => {
  it.each([
    [' ABCD-1234 ', 'ABCD-1234'],
    ['', null],
    ['two words', null],
  ])('%j', (pasted, code) => {
    expect(pastedCode(pasted)).toBe(code);
  });
});
