import { describe, expect, it } from 'vitest';
import { cardIdFor, cardLabel, parseSurfaceRef, refHash } from './surfaceRef';

const T = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';
const U = '11111111-2222-3333-4444-555555555555';

describe('surface references', () => {
  it.each([
    ['https://example.org/a', 'url'],
    ['  http://x  ', 'url'],
    [T, 'todo'],
    [T.toUpperCase(), 'todo'],
    ['connect:dev_1/ssh', 'connect'],
    ['connect:dev-1/key.a:more', 'connect'],
    ['connect:dev/key?reason=Needs%20a%20login', 'connect'],
    ['stream:dev/github', 'stream'],
    [`${T}:${U}`, 'show'],
    [`${T}:report.pdf`, 'show'],
    ['stream:dev/a:b', null],
    ['connect:dev/', null],
    [`connect:${'d'.repeat(65)}/k`, null],
    ['connect:dev/key?reason=%E0%A4%A', null],
    [`${T}:${'k'.repeat(65)}`, null],
    [`${T}:a/b`, null],
    ['ftp://host', null],
    ['0a1b2c3d', null],
    ['', null],
  ])('%j is %j', (text, kind) => {
    expect(parseSurfaceRef(text)?.kind ?? null).toBe(kind);
  });

  it('reads the reason of a connect reference', () => {
    expect(parseSurfaceRef('connect:dev/key?reason=Needs%20a%20login')).toMatchObject({ deviceId: 'dev', key: 'key', reason: 'Needs a login' });
  });
});

describe('card ids', () => {
  it('hash is h x 31 + code, kept to 32 bits', () => {
    expect(refHash('')).toBe(0);
    expect(refHash('a')).toBe(97);
    expect(refHash('ab')).toBe(97 * 31 + 98);
    // Long texts wrap around 2^32 and stay without sign.
    const h = refHash('x'.repeat(100));
    expect(h).toBeGreaterThanOrEqual(0);
    expect(h).toBeLessThan(2 ** 32);
  });

  it.each([
    [T, '0a1b2c3d'],
    [`${T}:${U}`, 'show 11111111'],
    [`${T}:report.pdf`, 'report.pdf'],
    ['connect:dev/ssh', 'connect ssh'],
    ['stream:dev/github', 'sign in github'],
    ['https://example.org:8080/path', 'example.org:8080'],
    ['just words here', 'just words here'],
  ])('%j is labelled %j', (text, label) => {
    expect(cardLabel(text)).toBe(label);
    expect(cardIdFor(text)).toBe(`${label.replace(/[^A-Za-z0-9._-]/g, '-').slice(0, 40)}-${refHash(text).toString(36)}`);
  });

  it('cuts the label to 40 characters', () => {
    expect(cardIdFor('y'.repeat(60)).split('-')[0]).toHaveLength(40);
  });
});
