import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { createReachability, isUnansweredFetch } from './reachability';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('service reachability', () => {
  it('probes with growing waits while the service is lost, and reports its return once', async () => {
    const answers = [false, false, true];
    const probe = vi.fn(async () => answers.shift() ?? true);
    const onBack = vi.fn();
    const r = createReachability(probe, onBack, [100, 200, 400]);
    r.unanswered();
    r.unanswered(); // more failures while lost start no second probe
    await vi.advanceTimersByTimeAsync(99);
    expect(probe).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(probe).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(200);
    expect(probe).toHaveBeenCalledTimes(2);
    expect(onBack).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(400);
    expect(probe).toHaveBeenCalledTimes(3);
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(r.lost).toBe(false);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(probe).toHaveBeenCalledTimes(3);
  });

  it('an answer to another request ends the probing; answers while reachable change nothing', async () => {
    const probe = vi.fn(async () => false);
    const onBack = vi.fn();
    const r = createReachability(probe, onBack, [100]);
    r.answered();
    expect(onBack).not.toHaveBeenCalled();
    r.unanswered();
    await vi.advanceTimersByTimeAsync(250);
    expect(probe).toHaveBeenCalledTimes(2);
    r.answered();
    expect(onBack).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(probe).toHaveBeenCalledTimes(2);
  });

  it('a probe that throws counts as no answer', async () => {
    let calls = 0;
    const onBack = vi.fn();
    const r = createReachability(
      async () => {
        if (++calls < 2) throw new Error('boom');
        return true;
      },
      onBack,
      [10],
    );
    r.unanswered();
    await vi.advanceTimersByTimeAsync(30);
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it('asking the failed queries again brings a failed screen back without a retry by the user', async () => {
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    let up = false;
    const observer = new QueryObserver(qc, { queryKey: ['projects'], queryFn: async () => (up ? ['Launch plan'] : Promise.reject(new TypeError('Failed to fetch'))) });
    const stop = observer.subscribe(() => {});
    await vi.waitFor(() => expect(observer.getCurrentResult().status).toBe('error'));
    up = true;
    const r = createReachability(async () => true, () => void qc.refetchQueries({ type: 'active', predicate: (q) => q.state.status === 'error' }), [10]);
    r.unanswered();
    await vi.advanceTimersByTimeAsync(20);
    await vi.waitFor(() => expect(observer.getCurrentResult().data).toEqual(['Launch plan']));
    stop();
  });

  it.each<[string, unknown, boolean]>([
    ['a network failure', new TypeError('Failed to fetch'), true],
    ["WebKit's wording", new TypeError('Load failed'), true],
    ['an abort', new DOMException('The operation was aborted.', 'AbortError'), false],
    ['a refusal', Object.assign(new Error('UNAUTHORIZED'), { data: { httpStatus: 401 } }), false],
  ])('%s is an unanswered request: %s', (_name, e, unanswered) => {
    expect(isUnansweredFetch(e)).toBe(unanswered);
  });
});
