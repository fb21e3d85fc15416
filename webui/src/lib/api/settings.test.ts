import { describe, expect, it } from 'vitest';
import { deriveSettings, normalizeApiBase } from './settings';

describe('backend settings', () => {
  it.each<[string, string | null]>([
    ['http://127.0.0.1:4000', 'http://127.0.0.1:4000'],
    [' https://api.example.com/ ', 'https://api.example.com'],
    ['https://example.com/api/', 'https://example.com/api'],
    ['ftp://example.com', null],
    ['javascript:alert(1)', null],
    ['https://user:pw@example.com', null],
    ['https://example.com/?x=1', null],
    ['not a url', null],
  ])('API base %j -> %j', (text, expected) => {
    expect(normalizeApiBase(text)).toBe(expected);
  });

  it.each([
    ['https://api.quellmoth.com', 'https://quellmoth.com', 'wss://api.quellmoth.com/ws/v1', 'api.quellmoth.com'],
    ['http://localhost:4000', 'http://localhost:3000', 'ws://localhost:4000/ws/v1', 'localhost'],
    ['http://127.0.0.1:4000', 'http://127.0.0.1:4000', 'ws://127.0.0.1:4000/ws/v1', '127.0.0.1'],
    ['http://[::1]:4000', 'http://[::1]:4000', 'ws://[::1]:4000/ws/v1', '[::1]'],
  ])('%s serves the front end at %s', (base, frontend, ws, host) => {
    const s = deriveSettings(base);
    expect([s.FRONTEND_URL, s.WS_BASE_URL, s.BASE_URL]).toEqual([frontend, ws, host]);
    expect(s.AUTH_BASE_URL).toBe(`${base}/cookie/v1`);
  });
});
