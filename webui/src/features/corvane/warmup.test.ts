import { afterEach, describe, expect, it, vi } from 'vitest';
import { PING_INTERVAL_MS, pingEndpoints, resetPingsForTest, sttToken, warmSttToken } from './warmup';

afterEach(() => {
  vi.unstubAllGlobals();
  resetPingsForTest();
});

describe('warm-ups', () => {
  it('pings the voice and model endpoints with HEAD at most once a minute', () => {
    const fetch = vi.fn(async (_url: string, _init: RequestInit) => new Response(null, { status: 204 }));
    vi.stubGlobal('fetch', fetch);
    const urls = ['http://api.test/api/v1/stt/tts', 'http://api.test/api/v1/llm'];
    expect(pingEndpoints(urls, 1_000_000)).toBe(true);
    expect(pingEndpoints(urls, 1_000_000 + PING_INTERVAL_MS - 1)).toBe(false);
    expect(pingEndpoints(urls, 1_000_000 + PING_INTERVAL_MS)).toBe(true);
    expect(fetch.mock.calls.map((c) => [c[0], (c[1] as RequestInit).method])).toEqual([
      [urls[0], 'HEAD'],
      [urls[1], 'HEAD'],
      [urls[0], 'HEAD'],
      [urls[1], 'HEAD'],
    ]);
    expect((fetch.mock.calls[0]![1] as RequestInit).signal).toBeInstanceOf(AbortSignal);
  });

  it('a warmed token is used by the next start, once; the browser recognition needs none', async () => {
    let n = 0;
    const fetchToken = vi.fn(async () => `tok-${++n}`);
    warmSttToken('webspeech', fetchToken);
    expect(fetchToken).not.toHaveBeenCalled();
    warmSttToken('soniox', fetchToken);
    await vi.waitFor(() => expect(fetchToken).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 0));
    expect(await sttToken('soniox', fetchToken)).toBe('tok-1');
    expect(await sttToken('soniox', fetchToken)).toBe('tok-2');
  });
});
