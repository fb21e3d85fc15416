// The bearer token belongs to the native shells only: a plain browser relies on its cookie.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { NativeIpc } from '../../lib/desktop/native-contract';
import { AUTH_TOKEN_KEY } from '../../lib/api/bearer';
import { requestHeaders } from '../../lib/api/trpc';
import { buildHeaders } from '../../lib/api/rest';

// A client of its own per case: the library answers a repeated session read from memory.
async function freshAuthClient() {
  vi.resetModules();
  return (await import('./authClient')).authClient;
}

function fakeFetch() {
  const seen: Headers[] = [];
  const fn = vi.fn(async (_input: RequestInfo | URL, init?: RequestInit) => {
    seen.push(new Headers(init?.headers));
    return new Response('null', { status: 200, headers: { 'content-type': 'application/json', 'set-auth-token': 'renewed' } });
  });
  vi.stubGlobal('fetch', fn);
  return seen;
}

afterEach(() => {
  delete window.__QUELLMOTH_IPC__;
  localStorage.clear();
  vi.unstubAllGlobals();
});

describe('bearer token', () => {
  it('is never sent nor renewed in a plain browser', async () => {
    localStorage.setItem(AUTH_TOKEN_KEY, 'stored');
    expect(requestHeaders()['Authorization']).toBeUndefined();
    expect(buildHeaders()['Authorization']).toBeUndefined();
    const seen = fakeFetch();
    await (await freshAuthClient())().getSession();
    expect(seen[0]!.get('authorization')).toBeNull();
    expect(seen[0]!.get('x-tab-id')).toMatch(/^[0-9a-f-]{36}$/);
    expect(localStorage.getItem(AUTH_TOKEN_KEY)).toBe('stored');
  });

  it('is sent on every request and renewed from "set-auth-token" in the desktop shell', async () => {
    window.__QUELLMOTH_IPC__ = { os: { platform: 'linux' } } as unknown as NativeIpc;
    localStorage.setItem(AUTH_TOKEN_KEY, 'stored');
    expect(requestHeaders()['Authorization']).toBe('Bearer stored');
    expect(buildHeaders()['Authorization']).toBe('Bearer stored');
    const seen = fakeFetch();
    await (await freshAuthClient())().getSession();
    expect(seen[0]!.get('authorization')).toBe('Bearer stored');
    expect(localStorage.getItem(AUTH_TOKEN_KEY)).toBe('renewed');
  });
});
