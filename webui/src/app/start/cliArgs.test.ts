import { describe, expect, it } from 'vitest';
import { parseCliArgs } from './cliArgs';

describe('start-up argument parser', () => {
  it.each<[string, string[], Record<string, unknown>]>([
    ['-w with a value', ['-w', '.'], { workspacePath: '.' }],
    ['two -w options', ['-w', '/a', '--workspacePath', 'b'], { workspacePath: ['/a', 'b'] }],
    ['-d without a value', ['-d'], { devtools: true }],
    ['-d before another option', ['-d', '-h', 'api.local'], { devtools: true, host: 'api.local' }],
    ['an unknown short option', ['-x', 'value'], {}],
    ['a long option', ['--no-daemon'], { 'no-daemon': true }],
    ['--pwd', ['--pwd', '/home/u'], { pwd: '/home/u' }],
    [
      'an option before a link takes no value',
      ['--name', 'quellmoth://auth/login?token=abc'],
      { name: true, deepLink: 'quellmoth://auth/login?token=abc', token: 'abc' },
    ],
    [
      'a login link with an encoded token',
      ['quellmoth://auth/login?token=a%2Bb%3D'],
      { deepLink: 'quellmoth://auth/login?token=a%2Bb%3D', token: 'a+b=' },
    ],
    ['a login link without a token', ['quellmoth://auth/login?x=1'], { deepLink: 'quellmoth://auth/login?x=1' }],
    [
      'a verify link',
      ['quellmoth://auth/verify?email=a%40b.co&code=123456'],
      { deepLink: 'quellmoth://auth/verify?email=a%40b.co&code=123456', verifyEmail: 'a@b.co', verifyOtp: '123456' },
    ],
    [
      'a verify link with only an e-mail',
      ['quellmoth://auth/verify?email=a%40b.co'],
      { deepLink: 'quellmoth://auth/verify?email=a%40b.co' },
    ],
    ['the last link wins', ['quellmoth://a', 'quellmoth://b'], { deepLink: 'quellmoth://b' }],
    [
      'a magic link',
      ['https://quellmoth.com/auth?token=t1'],
      { magicLinkUrl: 'https://quellmoth.com/auth?token=t1', token: 't1' },
    ],
    ['-m with a magic link', ['-m', 'https://q.com/x/auth?token=t2'], { magicLinkUrl: 'https://q.com/x/auth?token=t2', token: 't2' }],
    ['loose words', ['hello', '-', 'https://example.com/'], {}],
  ])('%s', (_name, argv, expected) => {
    expect(parseCliArgs(argv)).toEqual(expected);
  });
});
