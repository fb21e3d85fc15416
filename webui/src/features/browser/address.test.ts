import { describe, expect, it } from 'vitest';
import { addressToOpen, faviconUrl, tabLabel, tunnelAddress, tunnelPort } from './address';
import { isLocalAddress, isPublicHost } from './hosts';

describe('the address field', () => {
  it.each([
    ['example.org', 'https://example.org'],
    ['localhost:3000', 'http://localhost:3000'],
    ['127.0.0.1:8080/app', 'http://127.0.0.1:8080/app'],
    ['[::1]:5173', 'http://[::1]:5173'],
    ['0.0.0.0', 'http://0.0.0.0'],
    ['  docs.example.org/a?b=1  ', 'https://docs.example.org/a?b=1'],
    ['http://example.org', 'http://example.org'],
    ['ftp://files.example.org', 'ftp://files.example.org'],
    ['localhost.example.org', 'https://localhost.example.org'],
    ['', null],
    ['   ', null],
  ])('%j opens %j', (typed, opened) => {
    expect(addressToOpen(typed)).toBe(opened);
  });

  it.each([
    ['http://localhost:3000/x', true],
    ['localhost', true],
    ['https://127.0.0.1', true],
    ['http://[::1]:8000', true],
    ['0.0.0.0:9000', true],
    ['http://127.0.0.2', false],
    ['http://example.org', false],
    ['about:blank', false],
    ['not a url at all', false],
  ])('%j is local: %s', (address, local) => {
    expect(isLocalAddress(address)).toBe(local);
  });
});

describe('the public tunnel address', () => {
  it('keeps the page path, query and fragment after the tunnel base', () => {
    expect(tunnelAddress('https://t.example/abc/', 'http://localhost:3000/app/x?q=1#top')).toBe('https://t.example/abc/app/x?q=1#top');
    expect(tunnelAddress('https://t.example/abc', 'localhost:3000/')).toBe('https://t.example/abc');
    expect(tunnelAddress('https://t.example/abc/', 'http://localhost:3000/?a=b')).toBe('https://t.example/abc?a=b');
  });

  it('takes the explicit port, else 80, and refuses https without a port', () => {
    expect(tunnelPort('http://localhost:5173/x')).toBe(5173);
    expect(tunnelPort('http://localhost')).toBe(80);
    expect(tunnelPort('localhost')).toBe(80);
    expect(tunnelPort('https://localhost:8443')).toBe(8443);
    expect(() => tunnelPort('https://localhost')).toThrow('HTTPS localhost is not supported — use the http:// address of the dev server');
  });
});

describe('tab labels', () => {
  it.each([
    [{ url: 'https://example.org/a', title: 'Example' }, 'Example'],
    [{ url: 'https://example.org/a', title: '   ' }, 'example.org'],
    [{ url: 'about:blank' }, 'New Tab'],
    [{ url: 'http://localhost:3000/' }, 'localhost'],
    [{ url: 'not a url' }, 'not a url'],
  ])('%j is labelled %j', (tab, label) => {
    expect(tabLabel(tab)).toBe(label);
  });
});

describe('favicons come only from public hosts', () => {
  it('asks the icon service for a public site', () => {
    expect(faviconUrl('https://docs.example.org/page')).toBe('https://www.google.com/s2/favicons?domain=docs.example.org&sz=32');
  });

  // Every one of these would tell an outside service which local or intranet servers the user
  // visits; they get the generic icon instead.
  it.each([
    'http://localhost:3000/',
    'http://app.localhost/',
    'http://127.0.0.1:8080/',
    'http://127.1.2.3/',
    'http://0x7f.1/',
    'http://[::1]:5173/',
    'http://[::ffff:10.0.0.1]/',
    'http://0.0.0.0/',
    'http://10.1.2.3/',
    'http://172.16.0.9/',
    'http://172.31.255.1/',
    'http://192.168.1.20/',
    'http://169.254.1.1/',
    'http://100.64.0.1/',
    'http://[fd12:3456::1]/',
    'http://[fe80::1]/',
    'http://nas/',
    'http://router.lan/',
    'http://printer.local/',
    'http://wiki.corp/',
    'http://git.internal/',
    'http://media.home.arpa/',
    'about:blank',
    'not a url',
  ])('%s gets the generic icon', (url) => {
    expect(faviconUrl(url)).toBeNull();
  });

  it.each([
    ['example.org', true],
    ['172.32.0.1', true],
    ['8.8.8.8', true],
    ['[2001:db8::1]', true],
    ['172.15.0.1', true],
    ['intranet', false],
    ['', false],
  ])('%j is public: %s', (host, pub) => {
    expect(isPublicHost(host)).toBe(pub);
  });
});
