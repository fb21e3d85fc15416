import { afterEach, describe, expect, it } from 'vitest';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import type { NativeCookie } from '../../../lib/desktop/ipc';
import { cookieRpc } from './cookies';

const stored: NativeCookie[] = [
  { name: 'sid', value: 'abc', domain: 'example.org', path: '/', expires: -1, httpOnly: true, secure: false, sameSite: 'Lax' },
  { name: 'pref', value: 'dark', domain: '.example.org', path: '/app', expires: 1900000000, httpOnly: false, secure: true },
];

describe('the CDP cookie methods', () => {
  let native: FakeNative;
  afterEach(() => native.uninstall());

  it('answer in the shape standard clients read, from the pane store', async () => {
    native = installFakeNative({ browser_cookies: () => stored });
    const { cookies } = (await cookieRpc('p', 'Network.getCookies', { urls: ['https://example.org/'] })) as { cookies: unknown[] };
    expect(cookies).toEqual([
      { name: 'sid', value: 'abc', domain: 'example.org', path: '/', expires: -1, size: 6, httpOnly: true, secure: false, session: true, sameSite: 'Lax', priority: 'Medium', sameParty: false, sourceScheme: 'NonSecure', sourcePort: -1 },
      { name: 'pref', value: 'dark', domain: '.example.org', path: '/app', expires: 1900000000, size: 8, httpOnly: false, secure: true, session: false, priority: 'Medium', sameParty: false, sourceScheme: 'Secure', sourcePort: -1 },
    ]);
    await cookieRpc('p', 'Storage.getCookies', { browserContextId: 'scramjet-ctx' });
    // A page at no web address has no cookies: the whole store is never its answer.
    expect(await cookieRpc('p', 'Network.getCookies', { urls: [] })).toEqual({ cookies: [] });
    expect(native.calls.map((c) => c.args)).toEqual([
      { id: 'p', op: 'get', urls: ['https://example.org/'] },
      { id: 'p', op: 'get' },
    ]);
  });

  it('write and delete with the parts of a cookie the store takes', async () => {
    native = installFakeNative({ browser_cookies: () => null });
    const cookie = { name: 'a', value: '1', url: 'https://example.org/', httpOnly: true, partitionKey: undefined, priority: 'High', sourcePort: 443 };
    expect(await cookieRpc('p', 'Network.setCookie', cookie)).toEqual({ success: true });
    expect(await cookieRpc('p', 'Network.setCookies', { cookies: [cookie] })).toEqual({});
    expect(await cookieRpc('p', 'Storage.setCookies', { cookies: [cookie], browserContextId: 'x' })).toEqual({});
    expect(await cookieRpc('p', 'Network.deleteCookies', { name: 'a', url: 'https://example.org/', value: '1' })).toEqual({});
    // Nothing here is partitioned: a delete of a partition's cookies finds none.
    expect(await cookieRpc('p', 'Network.deleteCookies', { name: 'a', partitionKey: { topLevelSite: 'https://example.org' } })).toEqual({});
    const taken = { name: 'a', value: '1', url: 'https://example.org/', httpOnly: true };
    expect(native.calls.map((c) => JSON.parse(JSON.stringify(c.args)))).toEqual([
      { id: 'p', op: 'set', cookies: [taken] },
      { id: 'p', op: 'set', cookies: [taken] },
      { id: 'p', op: 'set', cookies: [taken] },
      { id: 'p', op: 'delete', name: 'a', url: 'https://example.org/' },
    ]);
  });

  it('clear the whole store, one cookie after another', async () => {
    const deleted: unknown[] = [];
    native = installFakeNative({
      browser_cookies: (args) => {
        if (args.op === 'get') return stored.filter((c) => !deleted.some((d) => (d as { name: string }).name === c.name));
        deleted.push({ name: args.name, domain: args.domain, path: args.path });
        return null;
      },
    });
    expect(await cookieRpc('p', 'Storage.clearCookies', {})).toEqual({});
    expect(deleted).toEqual([
      { name: 'sid', domain: 'example.org', path: '/' },
      { name: 'pref', domain: '.example.org', path: '/app' },
    ]);
    expect(await cookieRpc('p', 'Network.getAllCookies', {})).toEqual({ cookies: [] });
  });

  it('fail with the store refusal', async () => {
    native = installFakeNative({
      browser_cookies: () => {
        throw "invalid args `cookies` for command `browser_cookies`: the value of a holds a ';'";
      },
    });
    await expect(cookieRpc('p', 'Network.setCookies', { cookies: [{ name: 'a', value: '1;x', url: 'https://e/' }] })).rejects.toThrow("holds a ';'");
  });
});
