// The newest published version of npm (and bun) tools, from the registry's "latest" document,
// remembered in local storage: a found version for 12 hours, a miss for 15 minutes. Concurrent
// look-ups of one package share one fetch.
import { readStorage, writeStorage } from '../../../lib/storage';

export const FOUND_TTL_MS = 12 * 60 * 60 * 1000;
export const MISS_TTL_MS = 15 * 60 * 1000;
export const NPM_REGISTRY = 'https://registry.npmjs.org';

// The registry's answer for "/{package}/latest", or null when there is none.
export type LatestFetcher = (pkg: string) => Promise<unknown>;

export interface NpmLatestDeps {
  fetcher: LatestFetcher;
  now?: () => number;
  read?: (key: string) => string | null;
  write?: (key: string, value: string) => void;
}

const cacheKey = (pkg: string) => `npm-latest:${pkg}`;

export const registryFetcher: LatestFetcher = async (pkg) => {
  const name = pkg.startsWith('@') ? `@${encodeURIComponent(pkg.slice(1))}` : encodeURIComponent(pkg);
  const res = await fetch(`${NPM_REGISTRY}/${name}/latest`);
  return res.ok ? res.json() : null;
};

export function createNpmLatest(deps: NpmLatestDeps) {
  const now = deps.now ?? Date.now;
  const read = deps.read ?? ((k) => readStorage('local', k));
  const write = deps.write ?? ((k, v) => writeStorage('local', k, v));
  const running = new Map<string, Promise<string | null>>();

  const cached = (pkg: string): { v: string | null } | null => {
    try {
      const e = JSON.parse(read(cacheKey(pkg)) ?? 'null') as { v?: unknown; t?: unknown } | null;
      if (!e || typeof e.t !== 'number') return null;
      const v = typeof e.v === 'string' && e.v ? e.v : null;
      return now() - e.t < (v ? FOUND_TTL_MS : MISS_TTL_MS) ? { v } : null;
    } catch {
      return null;
    }
  };

  return function latest(pkg: string): Promise<string | null> {
    const hit = cached(pkg);
    if (hit) return Promise.resolve(hit.v);
    const pending = running.get(pkg);
    if (pending) return pending;
    const p = deps
      .fetcher(pkg)
      .then((doc) => {
        const v = doc && typeof (doc as { version?: unknown }).version === 'string' ? (doc as { version: string }).version : null;
        return v || null;
      })
      .catch(() => null)
      .then((v) => {
        write(cacheKey(pkg), JSON.stringify({ v, t: now() }));
        return v;
      })
      .finally(() => running.delete(pkg));
    running.set(pkg, p);
    return p;
  };
}

// The first dotted run of numbers: "v1.2.3-beta" -> [1, 2, 3].
function parts(version: string): number[] | null {
  const m = /\d+(?:\.\d+)*/.exec(version);
  return m ? m[0].split('.').map(Number) : null;
}

// Whether `candidate` is newer than `current`; a version without numbers never is.
export function isNewer(candidate: string, current: string): boolean {
  const a = parts(candidate);
  const b = parts(current);
  if (!a) return false;
  if (!b) return true;
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = (a[i] ?? 0) - (b[i] ?? 0);
    if (d) return d > 0;
  }
  return false;
}

export const npmLatest = createNpmLatest({ fetcher: registryFetcher });
