import { describe, expect, it } from 'vitest';
import { BrowserNotOpenedError, desktopSignIn } from './signIn';

// A fake clock and backend: every status poll answers with the next scripted reply.
function script(replies: (Response | Error)[], gapMs = 2500) {
  let clock = 0;
  const polls: number[] = [];
  const opened: string[] = [];
  let reloaded = 0;
  const verified: string[] = [];
  return {
    polls,
    opened,
    verified,
    reloaded: () => reloaded,
    deps: {
      now: () => clock,
      sleep: async (ms: number) => {
        clock += ms === 2500 ? gapMs : ms;
      },
      openExternal: async (url: string) => {
        opened.push(url);
      },
      verify: async (token: string) => {
        verified.push(token);
        return true;
      },
      reload: () => {
        reloaded++;
      },
      fetch: (async (url: string) => {
        if (url.endsWith('/desktop-auth/init')) return Response.json({ nonce: 'n 1', secret: 's' });
        polls.push(clock);
        const r = replies.length > 1 ? replies.shift()! : replies[0]!;
        if (r instanceof Error) throw r;
        return r.clone();
      }) as typeof fetch,
    },
  };
}

const pending = () => Response.json({ status: 'pending' });

describe('desktop sign-in through the system browser', () => {
  it('opens the front end with the nonce, survives poll errors and completes with the token', async () => {
    const s = script([new Error('offline'), new Response('nope', { status: 502 }), pending(), Response.json({ status: 'complete', token: 'ott' })]);
    expect(await desktopSignIn(s.deps)).toBe('signed-in');
    expect(s.opened).toHaveLength(1);
    expect(s.opened[0]).toMatch(/\/auth\/desktop-google\?nonce=n%201$/);
    expect(s.polls).toEqual([0, 2500, 5000, 7500]);
    expect(s.verified).toEqual(['ott']);
    expect(s.reloaded()).toBe(1);
  });

  it.each([
    ['120 polls come first', 2500, 120],
    ['300 seconds come first', 5000, 60],
  ])('gives up when %s', async (_name, gap, polls) => {
    const s = script([pending()], gap);
    expect(await desktopSignIn(s.deps)).toBe('timed-out');
    expect(s.polls).toHaveLength(polls);
    expect(s.reloaded()).toBe(0);
  });

  it('fails when the backend refuses to start a sign-in', async () => {
    const s = script([pending()]);
    const deps = { ...s.deps, fetch: (async () => new Response('', { status: 500 })) as typeof fetch };
    await expect(desktopSignIn(deps)).rejects.toThrow('Failed to init desktop auth');
    expect(s.opened).toEqual([]);
  });

  it('fails at once when no browser could be opened, asking the backend nothing more', async () => {
    const s = script([pending()]);
    const deps = { ...s.deps, openExternal: async () => Promise.reject(new Error('no handler for https')) };
    await expect(desktopSignIn(deps)).rejects.toBeInstanceOf(BrowserNotOpenedError);
    expect(s.polls).toEqual([]);
  });

  it('stops polling when cancelled, during a pause or a poll', async () => {
    for (const during of ['pause', 'poll'] as const) {
      const s = script([pending()]);
      const cancel = new AbortController();
      const deps = {
        ...s.deps,
        signal: cancel.signal,
        sleep: async (ms: number) => {
          await s.deps.sleep(ms);
          if (during === 'pause' && s.polls.length === 3) cancel.abort();
        },
        fetch: (async (url: string, init?: RequestInit) => {
          const res = await s.deps.fetch(url);
          if (during === 'poll' && s.polls.length === 2) cancel.abort();
          return init?.signal?.aborted ? Promise.reject(new DOMException('aborted', 'AbortError')) : res;
        }) as typeof fetch,
      };
      expect(await desktopSignIn(deps)).toBe('cancelled');
      expect(s.polls).toHaveLength(during === 'pause' ? 3 : 2);
      expect(s.reloaded()).toBe(0);
    }
  });
});
