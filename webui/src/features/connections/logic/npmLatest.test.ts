import { describe, expect, it, vi } from 'vitest';
import { createNpmLatest, FOUND_TTL_MS, isNewer, MISS_TTL_MS } from './npmLatest';

function setup(answers: Record<string, unknown>) {
  const store = new Map<string, string>();
  let t = 1_000_000;
  const fetcher = vi.fn(async (pkg: string) => answers[pkg] ?? null);
  const latest = createNpmLatest({ fetcher, now: () => t, read: (k) => store.get(k) ?? null, write: (k, v) => store.set(k, v) });
  return { latest, fetcher, store, advance: (ms: number) => (t += ms) };
}

describe('the npm "latest" cache', () => {
  it.each([
    ['a found version', { vercel: { version: '39.1.0' } }, 'vercel', '39.1.0', FOUND_TTL_MS],
    ['a miss', {}, 'vercel', null, MISS_TTL_MS],
  ])('keeps %s until its lifetime ends, then asks again', async (_what, answers, pkg, version, ttl) => {
    const s = setup(answers);
    await expect(s.latest(pkg)).resolves.toBe(version);
    expect(JSON.parse(s.store.get(`npm-latest:${pkg}`)!)).toEqual({ v: version, t: 1_000_000 });
    s.advance(ttl - 1);
    await expect(s.latest(pkg)).resolves.toBe(version);
    expect(s.fetcher).toHaveBeenCalledTimes(1);
    s.advance(1);
    await s.latest(pkg);
    expect(s.fetcher).toHaveBeenCalledTimes(2);
  });

  it('lets concurrent look-ups of one package share one fetch, and counts a failed fetch as a miss', async () => {
    const s = setup({});
    let release!: (v: unknown) => void;
    s.fetcher.mockImplementationOnce(() => new Promise<unknown>((r) => (release = r)) as Promise<never>);
    const both = Promise.all([s.latest('wrangler'), s.latest('wrangler')]);
    release({ version: '4.0.0' });
    await expect(both).resolves.toEqual(['4.0.0', '4.0.0']);
    expect(s.fetcher).toHaveBeenCalledTimes(1);

    s.fetcher.mockRejectedValueOnce(new Error('offline'));
    await expect(s.latest('netlify-cli')).resolves.toBeNull();
    expect(JSON.parse(s.store.get('npm-latest:netlify-cli')!).v).toBeNull();
  });
});

describe('comparing versions', () => {
  it.each([
    ['1.10.0', '1.9.9', true],
    ['v2', '1.99.99', true],
    ['1.2', '1.2.0', false],
    ['1.2.1', '1.2', true],
    ['1.2.0-beta.5', '1.2.0', false],
    ['latest', '1.0.0', false],
    ['1.0.0', '1.0.1', false],
  ])('%s newer than %s: %s', (a, b, newer) => expect(isNewer(a, b)).toBe(newer));
});
