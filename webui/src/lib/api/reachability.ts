// Whether the service answers, as the page's own requests find it. A request that got no answer
// at all (the service restarting, the machine's network gone) starts a probe; once the service
// answers again (the probe or any other request) the queries that failed meanwhile are asked
// again, so a screen showing "could not be loaded" recovers by itself. A session the restarted
// service no longer knows is refused then, which ends it as any refused session.
import { queryClient } from './queryClient';
import { settings } from './settings';

// The probe's waits, the last one repeated until the service answers.
export const PROBE_DELAYS_MS = [1_000, 2_000, 4_000, 8_000, 15_000] as const;

export interface Reachability {
  // A request went out and got no answer.
  unanswered(): void;
  // Any answer from the service, a refusal included.
  answered(): void;
  readonly lost: boolean;
  stop(): void;
}

export function createReachability(probe: () => Promise<boolean>, onBack: () => void, delays: readonly number[] = PROBE_DELAYS_MS): Reachability {
  let lost = false;
  let attempt = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer) clearTimeout(timer);
    timer = null;
  };
  const schedule = () => {
    cancel();
    const wait = delays[Math.min(attempt, delays.length - 1)]!;
    attempt++;
    timer = setTimeout(() => {
      timer = null;
      void probe().then(
        (up) => (up ? self.answered() : lost && schedule()),
        () => lost && schedule(),
      );
    }, wait);
  };
  const self: Reachability = {
    unanswered() {
      if (lost) return;
      lost = true;
      attempt = 0;
      schedule();
    },
    answered() {
      if (!lost) return;
      lost = false;
      cancel();
      onBack();
    },
    get lost() {
      return lost;
    },
    stop() {
      lost = false;
      cancel();
    },
  };
  return self;
}

// Any answer counts, whatever its status: an opaque reply needs no CORS of the service.
async function probeService(): Promise<boolean> {
  try {
    await fetch(`${settings().BASE_URL_HTTP}/`, { mode: 'no-cors', cache: 'no-store', credentials: 'omit' });
    return true;
  } catch {
    return false;
  }
}

const backListeners = new Set<() => void>();

// The failed queries the screens still show are fetched again; the rest wait for their next use.
// Screens that ask outside the cache (the start screen's session) listen for themselves.
function askAgain(): void {
  void queryClient().refetchQueries({ type: 'active', predicate: (q) => q.state.status === 'error' });
  for (const fn of [...backListeners]) fn();
}

let instance: Reachability | null = null;
export function serviceReachability(): Reachability {
  instance ??= createReachability(probeService, askAgain);
  return instance;
}

// `fn` runs each time the service answers again after it was lost; the result stops that.
export function whenServiceBack(fn: () => void): () => void {
  backListeners.add(fn);
  return () => void backListeners.delete(fn);
}

// A fetch that failed without an answer: a network error, not the caller's own abort.
export const isUnansweredFetch = (e: unknown): boolean => e instanceof TypeError || (e instanceof Error && e.name !== 'AbortError' && /failed to fetch|network|load failed/i.test(e.message));
