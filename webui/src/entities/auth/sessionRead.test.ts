// The start's session read: it must leave before the screens' code is evaluated (a task that
// runs ahead of any timer), and the session store's own read on mount must not ask again.
import { afterEach, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('asks for the session before any timer runs, and the store mounting later asks no second time', async () => {
  vi.useFakeTimers();
  const asked: string[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL) => {
      asked.push(String(input));
      return new Response('null', { status: 200, headers: { 'content-type': 'application/json' } });
    }),
  );
  vi.resetModules();
  const { authClient, startSessionRead } = await import('./authClient');
  startSessionRead();
  // Promise steps only: no timer has run.
  for (let i = 0; i < 20 && !asked.length; i++) await Promise.resolve();
  expect(asked).toHaveLength(1);
  expect(asked[0]).toMatch(/\/get-session/);

  // The gate reads the store once the screens' code is in: the answer is there, and no second
  // request goes out for it.
  await vi.advanceTimersByTimeAsync(50);
  const session = authClient().$store.atoms.session!;
  const seen = session.get() as { isPending: boolean; data: unknown };
  expect(seen.isPending).toBe(false);
  expect(seen.data).toBeNull();
  const unlisten = session.listen(() => undefined);
  await vi.advanceTimersByTimeAsync(50);
  expect(asked).toHaveLength(1);
  unlisten();
});
