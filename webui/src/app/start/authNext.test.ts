import { describe, expect, it } from 'vitest';
import { acceptableNext, takeAuthNext, AUTH_NEXT_KEY } from './authNext';
import { settings } from '../../lib/api/settings';

describe('sign-in "next" address', () => {
  const origins = ['https://api.quellmoth.com', 'https://quellmoth.com', 'http://localhost:3000'];
  it.each<[string, string | null]>([
    ['https://quellmoth.com/board?x=1', 'https://quellmoth.com/board?x=1'],
    ['/board', 'http://localhost:3000/board'],
    ['https://evil.example/steal', null],
    ['https://quellmoth.com.evil.example/', null],
    ['//evil.example/x', null],
    ['javascript:alert(1)', null],
    ['data:text/html,hi', null],
  ])('%s -> %s', (text, expected) => {
    expect(acceptableNext(text, origins)).toBe(expected);
  });

  it('hands a saved address a one-time token in its fragment, and drops a foreign one', async () => {
    const front = settings().FRONTEND_URL;
    sessionStorage.setItem(AUTH_NEXT_KEY, `${front}/t/1#tab=2`);
    expect(await takeAuthNext(async () => 'ott1')).toBe(`${front}/t/1#tab=2&ott=ott1`);
    expect(sessionStorage.getItem(AUTH_NEXT_KEY)).toBeNull();
    sessionStorage.setItem(AUTH_NEXT_KEY, 'https://evil.example/');
    let asked = false;
    expect(
      await takeAuthNext(async () => {
        asked = true;
        return 'ott2';
      }),
    ).toBeNull();
    expect(asked).toBe(false);
  });
});
