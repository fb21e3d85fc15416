import { afterEach, describe, expect, it, vi } from 'vitest';
import { withServerRetry } from './serverRetry';

const failure = (httpStatus: number) => Object.assign(new Error(`status ${httpStatus}`), { data: { httpStatus } });

afterEach(() => vi.useRealTimers());

describe('the server-error retry rule', () => {
  it('tries a 5xx again after 1 s, 2 s and 4 s, then gives up', async () => {
    vi.useFakeTimers();
    const fn = vi.fn(() => Promise.reject(failure(503)));
    const done = withServerRetry(fn).catch((e: unknown) => e);
    const callsAt = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return fn.mock.calls.length;
    };
    expect(await callsAt(0)).toBe(1);
    expect(await callsAt(999)).toBe(1);
    expect(await callsAt(1)).toBe(2);
    expect(await callsAt(1999)).toBe(2);
    expect(await callsAt(1)).toBe(3);
    expect(await callsAt(3999)).toBe(3);
    expect(await callsAt(1)).toBe(4);
    expect(await callsAt(60_000)).toBe(4);
    expect(((await done) as Error).message).toBe('status 503');
  });

  it.each([
    [404, 1],
    [403, 1],
    [499, 1],
    [500, 2],
  ])('a %i on the first try leads to %i calls when the second try works', async (status, calls) => {
    vi.useFakeTimers();
    let n = 0;
    const fn = vi.fn(() => (n++ === 0 ? Promise.reject(failure(status)) : Promise.resolve('ok')));
    const done = withServerRetry(fn).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fn).toHaveBeenCalledTimes(calls);
    expect(await done).toEqual(calls === 2 ? 'ok' : failure(status));
  });
});
