import { afterEach, describe, expect, it } from 'vitest';
import { buildClientContext, clientContextHeader, headerJson, readBrowserBinding } from './clientContext';
import { getTabId } from './tabId';

afterEach(() => localStorage.clear());

describe('client context', () => {
  it('builds the record in its order and escapes non-ASCII text for the header', () => {
    localStorage.setItem('quelmo_local_device', 'gerät-1');
    const ctx = buildClientContext();
    const keys = Object.keys(ctx);
    expect(keys.slice(0, 8)).toEqual(['client', 'surface', 'locale', 'timezone', 'platform', 'theme', 'input', 'viewport']);
    expect(keys.slice(-2)).toEqual(['frontendId', 'frontendKind']);
    expect(ctx.client).toBe('web');
    expect(ctx.localDeviceOverride).toBe('gerät-1');
    const header = clientContextHeader();
    expect(header).toMatch(/^[\x20-\x7e]*$/);
    expect(header).toContain('ger\\u00e4t-1');
    expect(() => new Headers({ 'x-client-context': header })).not.toThrow();
    expect(JSON.parse(header).localDeviceOverride).toBe('gerät-1');
    expect(headerJson({ s: '日本 🚀' })).toBe('{"s":"\\u65e5\\u672c \\ud83d\\ude80"}');
    expect(document.documentElement.getAttribute('data-quellmoth-frontend-id')).toBe(getTabId());
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ['a valid binding', {}, true],
    ['an expired one', { expiresAt: 1000 }, false],
    ['an upper-case proof', { proof: 'A'.repeat(64) }, false],
    ['a short proof', { proof: 'a'.repeat(63) }, false],
    ['another tab', { frontendId: 'other' }, false],
    ['a numeric device id', { browserDeviceId: 7 }, false],
  ])('accepts %s: %s', (_name, patch, ok) => {
    const now = 1_000_000;
    const binding = { frontendId: 'tab', expiresAt: now + 60_000, proof: 'ab'.repeat(32), browserDeviceId: 'bd1', ...patch };
    const out = readBrowserBinding(JSON.stringify(binding), 'tab', now);
    expect(out !== null).toBe(ok);
  });
});
