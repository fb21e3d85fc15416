import { describe, expect, it } from 'vitest';
import { desktopSignIn } from './signIn';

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
    expect(await desktopSignIn(s.deps)).toBe(true);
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
    expect(await desktopSignIn(s.deps)).toBe(false);
    expect(s.polls).toHaveLength(polls);
    expect(s.reloaded()).toBe(0);
  });

  it('fails when the backend refuses to start a sign-in', async () => {
    const s = script([pending()]);
    const deps = { ...s.deps, fetch: (async () => new Response('', { status: 500 })) as typeof fetch };
    await expect(desktopSignIn(deps)).rejects.toThrow('Failed to init desktop auth');
    expect(s.opened).toEqual([]);
  });
});
